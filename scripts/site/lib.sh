# shellcheck shell=bash
# The site harness: what the share tests (tools/zepprtadmin/tests/site/) and
# scripts/site-sim share. Sourced, never run:
#
#   . "$(dirname "$0")/.../scripts/site/lib.sh"
#   site_begin NAME            scratch directory, run tag, teardown trap
#
# Everything it starts is recorded as it starts (process ids, mounts,
# network namespaces) and torn down by site_teardown, which the EXIT trap
# runs, on success and failure alike: mounts are detached lazily first (so
# that nothing blocks on a dead server), then every recorded process and its
# descendants are stopped by process id, then every process still in a
# recorded network namespace (ip netns pids), then the namespaces themselves.
# Nothing is stopped by name. Namespaces are named zep<TAG>-..., TAG unique
# to the run, so two runs never collide; ZEP_SITE_KEEP=1 keeps the scratch
# directory (logs) for a look after the run.
#
# The level and its check: version K of the level holds ENTRIES printer
# directories /g/K/1 ... /g/K/ENTRIES, published in one import; a read
# (`zepprtadmin get directories`) is whole when it has ENTRIES entries all of
# one K, and torn otherwise. Torn reads are counted and judged against
# ZEP_SITE_MAX_TORN: a number N fails the run when more than N reads were
# torn; unset, 0 (every read is proven one publish whole by the level's
# publish record, so none may be torn); "report" counts and reports them
# without failing the run (for looking at a file system that mixes the
# pages of two publishes).

site_skip() {
  echo "skipped: $*"
  exit 77
}

site_note() { printf '[%s] %s\n' "$(date +%T)" "$*"; }

site_now_us() {
  local t=${EPOCHREALTIME/./}
  echo "$t"
}

# site_begin NAME: the run's scratch directory ($site_work), its tag
# ($site_tag) and the teardown trap.
site_begin() {
  site_work=$(mktemp -d "/tmp/zep-$1-XXXXXX")
  chmod 0755 "$site_work"
  local tag
  while :; do
    tag=$(printf '%04x' $((RANDOM ^ ($$ & 0xffff))))
    ls /run/netns/zep"$tag"-* > /dev/null 2>&1 || break
  done
  site_tag=$tag
  site_pids=()
  site_mounts=()
  site_namespaces=()
  site_cleanups=()
  trap site_teardown EXIT
  trap 'exit 130' INT TERM HUP
}

site_require_root() {
  [ "$(id -u)" -eq 0 ] || site_skip "needs root ($1)"
}
site_require_fuse() {
  [ -c /dev/fuse ] || site_skip "no /dev/fuse: FUSE cannot be used here"
  site_unmount_tool=$(command -v fusermount3 || command -v fusermount) ||
    site_skip "no fusermount"
}
site_require_netns() {
  command -v ip > /dev/null || site_skip "ip (iproute2) is not installed"
  local probe="zep${site_tag}-probe"
  ip netns add "$probe" 2> /dev/null || site_skip "network namespaces cannot be made here (ip netns add failed)"
  ip netns del "$probe"
  command -v nsenter > /dev/null && command -v unshare > /dev/null ||
    site_skip "nsenter or unshare (util-linux) is not installed"
}
# site_require_commands PACKAGE:COMMAND...: skips naming the package.
site_require_commands() {
  local item
  for item in "$@"; do
    command -v "${item#*:}" > /dev/null ||
      site_skip "${item#*:} is not installed (Debian package ${item%%:*}; scripts/install-dependencies installs it)"
  done
}

# A process's start time (clock ticks since boot), or nothing when it is gone:
# with its pid it names the process, as a pid alone is handed to a new
# process once the old one has ended and been reaped.
site_pid_start() {
  local stat
  stat=$(cat /proc/"$1"/stat 2> /dev/null) || return 1
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}
# site_pid_is PID START: the process PID is still the one that started then.
site_pid_is() { [ -n "$2" ] && [ "$(site_pid_start "$1")" = "$2" ]; }
# site_track_pid PID: stopped at teardown, if it is still that process.
# A port for a server that is killed and started again on it: below the
# kernel's range of local ports (32768 and up by default), which outgoing
# connections take, so that none of them holds it while the server is down.
site_free_port_guess() {
  local low
  read -r low _ < /proc/sys/net/ipv4/ip_local_port_range 2> /dev/null || low=32768
  [ "$low" -gt 21024 ] || low=32768
  echo $((20000 + RANDOM % (low - 20000)))
}

site_track_pid() { site_pids+=("$1:$(site_pid_start "$1")"); }
site_track_mount() { site_mounts+=("$1"); }
site_on_teardown() { site_cleanups+=("$1"); }

# The descendants of a process, children first, from /proc.
site_descendants() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2> /dev/null); do
    echo "$child"
    site_descendants "$child"
  done
}

# site_kill_tree PID [SIGNAL]: the process and all its descendants.
site_kill_tree() {
  local all
  all="$1 $(site_descendants "$1")"
  # shellcheck disable=SC2086
  kill -"${2:-TERM}" $all 2> /dev/null
  return 0
}

# site_stop_pids PID...: TERM, a second's grace, then KILL.
site_stop_pids() {
  local pid alive=() step
  [ $# -eq 0 ] && return 0
  kill -TERM "$@" 2> /dev/null
  for step in $(seq 20); do
    alive=()
    for pid in "$@"; do kill -0 "$pid" 2> /dev/null && alive+=("$pid"); done
    [ ${#alive[@]} -eq 0 ] && return 0
    sleep 0.05
  done
  kill -KILL "${alive[@]}" 2> /dev/null
  return 0
}

site_unmount() {
  mountpoint -q "$1" 2> /dev/null || return 0
  "${site_unmount_tool:-fusermount3}" -uz "$1" 2> /dev/null || umount -l "$1" 2> /dev/null
  return 0
}

site_teardown() {
  local status=$? i pid mount ns pids
  trap - EXIT INT TERM HUP
  [ -n "${site_work:-}" ] || return
  touch "$site_work/stop" 2> /dev/null
  for ((i = ${#site_cleanups[@]} - 1; i >= 0; i--)); do eval "${site_cleanups[$i]}" 2> /dev/null; done
  for mount in "${site_mounts[@]}"; do site_unmount "$mount"; done
  local tree=()
  for ((i = ${#site_pids[@]} - 1; i >= 0; i--)); do
    pid=${site_pids[$i]%%:*}
    # Ended meanwhile, and the pid maybe another's now: left alone.
    site_pid_is "$pid" "${site_pids[$i]#*:}" || continue
    # shellcheck disable=SC2207
    tree+=("$pid" $(site_descendants "$pid"))
  done
  site_stop_pids "${tree[@]}"
  for ns in "${site_namespaces[@]}"; do
    # shellcheck disable=SC2207
    pids=($(ip netns pids "$ns" 2> /dev/null))
    site_stop_pids "${pids[@]}"
  done
  # Processes that daemonised (GlusterFS bricks) are found by namespace;
  # wait (bounded) until they are gone before the namespaces go.
  for ns in "${site_namespaces[@]}"; do
    site_wait_for 5 test -z "$(ip netns pids "$ns" 2> /dev/null)"
    ip netns del "$ns" 2> /dev/null
  done
  for mount in "${site_mounts[@]}"; do site_unmount "$mount"; done
  wait 2> /dev/null
  if [ -z "${ZEP_SITE_KEEP:-}" ]; then
    rm -rf "$site_work"
  else
    echo "kept: $site_work"
  fi
  exit "$status"
}

# site_wait_for SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds.
site_wait_for() {
  local deadline=$(($(date +%s) + $1))
  shift
  while ! "$@" 2> /dev/null; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

site_port_open() { # ADDR PORT [NETNS]
  if [ -n "${3:-}" ]; then
    nsenter --net="/run/netns/$3" bash -c "exec 3<> /dev/tcp/$1/$2" 2> /dev/null
  else
    (exec 3<> "/dev/tcp/$1/$2") 2> /dev/null
  fi
}

site_in_netns() { # NETNS COMMAND...: network namespace only (mounts stay visible)
  local ns=$1
  shift
  if [ -n "$ns" ]; then nsenter --net="/run/netns/$ns" "$@"; else "$@"; fi
}

# ---------------------------------------------------------------- network

# site_netns_add SHORT VARIABLE: makes namespace zep<TAG>-SHORT, loopback up,
# and sets VARIABLE to its name (no subshell: the namespace is recorded).
site_netns_add() {
  local ns="zep${site_tag}-$1"
  ip netns add "$ns" || return 1
  site_namespaces+=("$ns")
  ip -n "$ns" link set lo up
  printf -v "$2" '%s' "$ns"
}

# site_switch_begin: the switch namespace (bridge br0), where every host's link ends.
site_switch_begin() {
  site_netns_add sw site_switch || return 1
  ip -n "$site_switch" link add br0 type bridge || return 1
  ip -n "$site_switch" link set br0 up
}

# site_link HOST_NS PORT_NAME ADDRESS/PREFIX [DELAY_MS+JITTER_MS]
# A veth from the host's eth0 to the switch namespace. With a delay, the
# link runs through a vde_switch hub and a wirefilter (this kernel has no
# netem): host eth0 -> bridge b<PORT> + tap a<PORT> -> vde_switch -> wirefilter
# -> tap t<PORT> on br0, delaying both directions.
site_link() {
  local ns=$1 port=$2 address=$3 delay=${4:-}
  ip -n "$ns" link add eth0 type veth peer name "$port" netns "$site_switch" || return 1
  ip -n "$ns" addr add "$address" dev eth0
  ip -n "$ns" link set eth0 up
  if [ -z "$delay" ] || [ "$delay" = 0 ] || [ "$delay" = "0+0" ]; then
    ip -n "$site_switch" link set "$port" master br0 up
    return 0
  fi
  local sw=$site_switch dir="$site_work/vde/$port"
  mkdir -p "$dir"
  ip -n "$sw" link add "b$port" type bridge
  ip -n "$sw" link set "b$port" up
  ip -n "$sw" link set "$port" master "b$port" up
  ip -n "$sw" tuntap add dev "a$port" mode tap
  ip -n "$sw" tuntap add dev "t$port" mode tap
  ip -n "$sw" link set "a$port" master "b$port" up
  ip -n "$sw" link set "t$port" master br0 up
  nsenter --net="/run/netns/$sw" vde_switch --daemon --hub --tap "a$port" --sock "$dir/sock" \
    --pidfile "$dir/switch.pid" < /dev/null > "$dir/switch.log" 2>&1 ||
    { echo "vde_switch for $port did not start" >&2; return 1; }
  site_wait_for 5 test -s "$dir/switch.pid" && site_track_pid "$(cat "$dir/switch.pid")"
  site_wait_for 5 test -S "$dir/sock/ctl" || { echo "vde_switch for $port did not start" >&2; return 1; }
  # wirefilter reads its standard input as a console: a pipe from sleep keeps it open.
  nsenter --net="/run/netns/$sw" bash -c \
    "sleep infinity | exec wirefilter -v '$dir/sock:tap://t$port' -d '$delay'" \
    < /dev/null > "$dir/wirefilter.log" 2>&1 &
  site_track_pid $!
}

# site_static_arp NS_A IP_A NS_B IP_B: permanent neighbour entries both ways.
site_static_arp() {
  local mac_a mac_b
  mac_a=$(ip netns exec "$1" cat /sys/class/net/eth0/address)
  mac_b=$(ip netns exec "$3" cat /sys/class/net/eth0/address)
  ip -n "$1" neigh replace "$4" lladdr "$mac_b" dev eth0 nud permanent
  ip -n "$3" neigh replace "$2" lladdr "$mac_a" dev eth0 nud permanent
}

# ---------------------------------------------------------------- sshd and sshfs

# site_sshd_keys: host and user keys for the run (once).
site_sshd_keys() {
  [ -f "$site_work/ssh/user_key" ] && return 0
  mkdir -p "$site_work/ssh" /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f "$site_work/ssh/host_key" &&
    ssh-keygen -q -t ed25519 -N '' -f "$site_work/ssh/user_key" &&
    cp "$site_work/ssh/user_key.pub" "$site_work/ssh/authorized_keys"
}

# site_sshd_start ADDRESS PORT [NETNS]: sshd on ADDRESS:PORT (PORT 0: a free
# loopback port is tried), its sftp server logging every request to
# $site_work/ssh/sftp.log (site_sftp_count reads it). Sets site_sshd_pid and
# site_sshd_port.
site_sshd_start() {
  local address=$1 port=$2 ns=${3:-} attempt started=
  site_sshd_keys || return 1
  site_sshd_address=$address site_sshd_netns=$ns
  cat > "$site_work/ssh/sftp-logged" << WRAP
#!/bin/sh
# sftp-server, logging each request (DEBUG3) for the harness's counts.
exec /usr/lib/openssh/sftp-server -e -l DEBUG3 2>> "$site_work/ssh/sftp.log"
WRAP
  chmod 0755 "$site_work/ssh/sftp-logged"
  : >> "$site_work/ssh/sftp.log"
  for attempt in 1 2 3 4 5; do
    [ "$2" = 0 ] && port=$(site_free_port_guess)
    cat > "$site_work/ssh/sshd_config" << CONFIG
Port $port
ListenAddress $address
HostKey $site_work/ssh/host_key
AuthorizedKeysFile $site_work/ssh/authorized_keys
PidFile none
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
MaxStartups 1000:30:1000
MaxSessions 100
Subsystem sftp $site_work/ssh/sftp-logged
CONFIG
    site_in_netns "$ns" /usr/sbin/sshd -D -f "$site_work/ssh/sshd_config" -E "$site_work/ssh/sshd.log" &
    site_sshd_pid=$!
    site_track_pid "$site_sshd_pid"
    local wait
    for wait in $(seq 50); do
      if site_port_open "$address" "$port" "$ns"; then started=yes; break; fi
      kill -0 "$site_sshd_pid" 2> /dev/null || break
      sleep 0.1
    done
    [ -n "$started" ] && break
    site_kill_tree "$site_sshd_pid"
    wait "$site_sshd_pid" 2> /dev/null
    [ "$2" = 0 ] || break
  done
  [ -n "$started" ] || { tail -n 3 "$site_work/ssh/sshd.log" >&2; return 1; }
  site_sshd_port=$port
}

# site_sshd_stop: the server and every session it runs, as a crash would.
site_sshd_stop() {
  site_kill_tree "$site_sshd_pid" KILL
  wait "$site_sshd_pid" 2> /dev/null
  return 0
}
site_sshd_restart() {
  site_sshd_start "$site_sshd_address" "$site_sshd_port" "$site_sshd_netns"
}

# site_sshfs_mount REMOTE_DIR MOUNT [NETNS] [ADDRESS]: sshfs in the foreground
# (its process recorded), reconnecting, with the server-alive probe so that a
# dead server is noticed in seconds. Extra options: $site_sshfs_options.
site_sshfs_mount() {
  local remote=$1 mount=$2 ns=${3:-} address=${4:-${site_sshd_address:-127.0.0.1}}
  mkdir -p "$mount"
  # shellcheck disable=SC2086
  site_in_netns "$ns" sshfs -f -p "$site_sshd_port" \
    -o "IdentityFile=$site_work/ssh/user_key,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null" \
    -o BatchMode=yes,allow_other,reconnect,ServerAliveInterval=1,ServerAliveCountMax=3,ConnectTimeout=3 \
    ${site_sshfs_options:-} "root@$address:$remote" "$mount" > "$mount.log" 2>&1 &
  local pid=$!
  site_track_pid "$pid"
  site_track_mount "$mount"
  site_wait_for 15 mountpoint -q "$mount" || { kill "$pid" 2> /dev/null; cat "$mount.log" >&2; return 1; }
  echo "$pid" > "$mount.pid"
}

# site_sftp_count: "REQUESTS CONTENT_BYTES" in the sftp log so far.
site_sftp_count() {
  awk '/request [0-9]+: / && !/: sent / { requests++ }
       /request [0-9]+: sent data len / { bytes += $NF }
       END { printf "%d %d\n", requests, bytes }' "$site_work/ssh/sftp.log"
}

# ---------------------------------------------------------------- samba and smbnetfs

# site_samba_start SHARE_DIR ADDRESS PORT [NETNS]: smbd with a configuration of
# its own (private, state, lock, cache and pid directories in the scratch
# directory; no NetBIOS, no printers), one guest share "site" writable as
# root; profiling on (site_samba_profile). PORT 0: a free port is tried.
site_samba_start() {
  local share=$1 address=$2 port=$3 ns=${4:-} dir="$site_work/samba" attempt started=
  mkdir -p "$dir"/{private,lock,state,cache,pid,ncalrpc,log}
  site_samba_share=$share site_samba_address=$address site_samba_netns=$ns
  for attempt in 1 2 3 4 5; do
    [ "$3" = 0 ] && port=$(site_free_port_guess)
    cat > "$dir/smb.conf" << CONFIG
[global]
  smb ports = $port
  interfaces = $address
  bind interfaces only = yes
  disable netbios = yes
  server role = standalone server
  private dir = $dir/private
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  pid directory = $dir/pid
  ncalrpc dir = $dir/ncalrpc
  log file = $dir/log/smbd.%m
  log level = 1
  passdb backend = tdbsam:$dir/private/passdb.tdb
  map to guest = Bad User
  guest account = root
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  smbd profiling level = count
[site]
  path = $share
  read only = no
  guest ok = yes
  force user = root
CONFIG
    # smbd makes a process group of its own (it signals its group when it stops).
    site_in_netns "$ns" /usr/sbin/smbd --foreground --debug-stdout \
      --configfile="$dir/smb.conf" > "$dir/smbd.out" 2>&1 &
    site_samba_pid=$!
    site_track_pid "$site_samba_pid"
    local wait
    for wait in $(seq 100); do
      if site_port_open "$address" "$port" "$ns"; then started=yes; break; fi
      kill -0 "$site_samba_pid" 2> /dev/null || break
      sleep 0.1
    done
    [ -n "$started" ] && break
    site_kill_tree "$site_samba_pid" KILL
    wait "$site_samba_pid" 2> /dev/null
    [ "$3" = 0 ] || break
  done
  [ -n "$started" ] || { tail -n 5 "$dir/smbd.out" >&2; return 1; }
  site_samba_port=$port
}
site_samba_stop() {
  site_kill_tree "$site_samba_pid" KILL
  wait "$site_samba_pid" 2> /dev/null
}
site_samba_restart() {
  site_samba_start "$site_samba_share" "$site_samba_address" "$site_samba_port" "$site_samba_netns"
}
# site_samba_profile: "REQUESTS READ_BYTES" from smbd's profile (SMB2 requests
# of every kind, bytes read from files by the server).
site_samba_profile() {
  site_in_netns "${site_samba_netns:-}" smbstatus -P --configfile="$site_work/samba/smb.conf" 2> /dev/null |
    awk '/^smb2_[a-z_]+_count:/ { requests += $2 }
         /^syscall_(p|async_p)?read_bytes:/ { bytes += $2 }
         END { printf "%d %d\n", requests, bytes }'
}

# site_smbnetfs_mount MOUNT [NETNS] [ADDRESS]: smbnetfs (FUSE) in the
# foreground; the share is MOUNT/ADDRESS:PORT/site, which holds a ':' and so
# cannot stand in ZEPReferenceSettingPath: MOUNT.level is a link to it. Echoes
# nothing; the level directory is "$MOUNT.level".
site_smbnetfs_mount() {
  local mount=$1 ns=${2:-} address=${3:-$site_samba_address} home="$1.home"
  mkdir -p "$mount" "$home/.smb"
  cat > "$home/.smb/smb.conf" << CONFIG
[global]
  disable netbios = yes
  client min protocol = SMB2
CONFIG
  cat > "$home/.smb/smbnetfs.conf" << CONFIG
smb_query_browsers false
auth "guest" ""
host $address visible=true
CONFIG
  chmod 0600 "$home/.smb/"*
  # smb_timeout: a dead server answers EIO after 3 s instead of 20.
  HOME=$home site_in_netns "$ns" smbnetfs "$mount" -f \
    -o "config=$home/.smb/smbnetfs.conf,allow_other,smb_timeout=3000,log_file=$mount.log,smbnetfs_debug=0" \
    ${site_smbnetfs_options:-} > "$mount.out" 2>&1 &
  local pid=$!
  site_track_pid "$pid"
  site_track_mount "$mount"
  ln -sfn "$mount/$address:$site_samba_port/site" "$mount.level"
  site_wait_for 15 test -d "$mount.level/." || { kill "$pid" 2> /dev/null; cat "$mount.out" >&2; return 1; }
  echo "$pid" > "$mount.pid"
}

# ---------------------------------------------------------------- GlusterFS

# site_gluster_server_start INDEX NETNS ADDRESS: glusterd in the network
# namespace NETNS and a mount namespace of its own, where the run's
# directories stand in for /var/lib/glusterd, /var/log/glusterfs and /run
# (its sockets and pid files); its bricks and self-heal daemon start in the
# same namespaces. Its brick is $site_work/gluster/INDEX/brick.
site_gluster_server_start() {
  local index=$1 ns=$2 address=$3 dir="$site_work/gluster/$1"
  if [ ! -d "$dir/lib" ]; then
    mkdir -p "$dir"/{lib,log,run,brick}
    cp -a /var/lib/glusterd/. "$dir/lib/"
  fi
  eval "site_gluster_ns_$index=$ns site_gluster_address_$index=$address"
  nsenter --net="/run/netns/$ns" unshare --mount --propagation private bash -c "
    mount --bind '$dir/lib' /var/lib/glusterd &&
    mount --bind '$dir/log' /var/log/glusterfs &&
    mount --bind '$dir/run' /run && mkdir -p /run/gluster &&
    exec glusterd -N --log-file='$dir/log/glusterd.log'" > "$dir/glusterd.out" 2>&1 &
  local pid=$!
  eval "site_gluster_pid_$index=$pid"
  site_track_pid "$pid"
  site_wait_for 20 site_port_open "$address" 24007 "$ns" || { tail -n 5 "$dir/log/glusterd.log" >&2; return 1; }
}
# site_gluster INDEX ARGS...: the gluster CLI against server INDEX's glusterd.
site_gluster() {
  local index=$1
  shift
  local pid
  eval "pid=\$site_gluster_pid_$index"
  timeout 60 nsenter -t "$pid" -m -n gluster --mode=script "$@"
}
# site_gluster_bricks_online INDEX VOLUME: how many of VOLUME's bricks server
# INDEX's glusterd reports online.
site_gluster_bricks_online() {
  site_gluster "$1" volume status "$2" --xml 2> /dev/null | awk '
    /<node>/ { brick = 0 }
    /<path>\// { brick = 1 }
    /<status>1<\/status>/ && brick { online++; brick = 0 }
    END { print online + 0 }'
}
# site_gluster_wait_bricks INDEX VOLUME COUNT SECONDS
site_gluster_wait_bricks() {
  local deadline=$(($(date +%s) + $4))
  while [ "$(site_gluster_bricks_online "$1" "$2")" -lt "$3" ]; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.5
  done
}
# site_gluster_server_kill INDEX: every process of that server (glusterd, its
# bricks, its self-heal daemon: all in its network namespace), with SIGKILL.
site_gluster_server_kill() {
  local ns pids
  eval "ns=\$site_gluster_ns_$1"
  # shellcheck disable=SC2207
  pids=($(ip netns pids "$ns"))
  [ ${#pids[@]} -gt 0 ] && kill -KILL "${pids[@]}" 2> /dev/null
  local pid
  eval "pid=\$site_gluster_pid_$1"
  wait "$pid" 2> /dev/null
  site_wait_for 10 test -z "$(ip netns pids "$ns")"
}
# site_gluster_mount MOUNT NETNS VOLUME ADDRESS...: the FUSE client, in the
# foreground, its volume file from the first server that answers.
site_gluster_mount() {
  local mount=$1 ns=$2 volume=$3 address servers=()
  shift 3
  for address in "$@"; do servers+=("--volfile-server=$address"); done
  mkdir -p "$mount"
  # A mount's log is counted by site_gluster_wait_client: a new one each time.
  [ -f "$mount.log" ] && mv -f "$mount.log" "$mount.log.$(date +%s%N)"
  nsenter --net="/run/netns/$ns" glusterfs -N "${servers[@]}" --volfile-id="$volume" \
    --log-file="$mount.log" ${site_gluster_client_options:-} "$mount" > "$mount.out" 2>&1 &
  local pid=$!
  site_track_pid "$pid"
  site_track_mount "$mount"
  site_wait_for 20 mountpoint -q "$mount" || { kill "$pid" 2> /dev/null; tail -n 5 "$mount.log" >&2; return 1; }
  echo "$pid" > "$mount.pid"
}

# site_gluster_wait_client MOUNT COUNT SECONDS: the FUSE client at MOUNT has
# connected to COUNT bricks. A mount answers once one replica is there; a
# replica that joins later must first heal what was written without it, and
# a loaded machine makes that the common case.
site_gluster_wait_client() {
  site_wait_for "$3" bash -c '[ "$(grep -c "Connected, attached to remote volume" "$1.log")" -ge "$2" ]' _ "$1" "$2"
}

# ---------------------------------------------------------------- the level

# site_level_text K ENTRIES: version K of the level, in the import format.
site_level_text() {
  local i
  printf 'zepprtadmin-settings 1\nPrinterDirectories\n'
  for ((i = 1; i <= $2; i++)); do printf 'directory "/g/%d/%d" Protect\n' "$1" "$i"; done
}

# site_publish TOOL LEVEL_DIR K ENTRIES [ERRORS_FILE]: the administrator
# publishes version K through LEVEL_DIR (one import, one publish).
site_publish() {
  local tool=$1 level=$2 k=$3 entries=$4 errors=${5:-/dev/null} text
  text="$site_work/level.$BASHPID.txt"
  site_level_text "$k" "$entries" > "$text"
  env -u ZEPUserSettingPath ZEPSettingAdministrationMode=1 ZEPReferenceSettingPath="$level" \
    HOME="$site_work/admin-home" XDG_CACHE_HOME="$site_work/admin-home/cache" \
    XDG_CONFIG_HOME="$site_work/admin-home/config" \
    timeout 60 "$tool" import "$text" > /dev/null 2>> "$errors"
}

# site_read TOOL LEVEL_DIR HOME ENTRIES: one reader process, as a user whose
# files are under HOME (its copies in HOME/cache). Sets:
#   read_result  whole | torn | failed
#   read_k       the version read (whole reads)
#   read_copy    1 when the tool said it used its last copy
#   read_us      the process's wall time, microseconds
# A read that takes longer than $site_read_timeout (default 60 s) is stopped
# and counted failed (read_hung=1).
site_read() {
  local tool=$1 level=$2 home=$3 entries=$4 out start status
  mkdir -p "$home"
  start=$(site_now_us)
  out=$(ZEPUserSettingPath="$home/settings" XDG_CACHE_HOME="$home/cache" HOME="$home" \
    ZEPReferenceSettingPath="$level" timeout "${site_read_timeout:-60}" "$tool" get directories 2> "$home/err")
  status=$?
  read_us=$(($(site_now_us) - start))
  read_copy=0 read_k= read_hung=0
  [ $status -eq 124 ] && read_hung=1
  if [ $status -ne 0 ]; then
    read_result=failed
    return 0
  fi
  grep -q 'using its last copy' "$home/err" && read_copy=1
  local summary
  summary=$(awk -F/ -v n="$entries" '
      { count++; split($4, tail, "\t"); if ($2 != "g" || tail[1] != count) bad = 1; seen[$3] = 1; k = $3 }
      END { distinct = 0; for (g in seen) distinct++;
            if (count == n && distinct == 1 && !bad) print "whole " k; else print "torn " count " " distinct }' <<< "$out")
  if [ "${summary%% *}" = whole ]; then
    read_result=whole
    read_k=${summary#whole }
  else
    read_result=torn
    printf '%s\n' "$out" > "$home/torn.$(site_now_us)"
  fi
}

# site_reader_loop TOOL LEVEL_DIR HOME ENTRIES STOP_FILE DEADLINE MAX_READS:
# reads until STOP_FILE exists, the clock passes DEADLINE (seconds since the
# epoch) or MAX_READS reads were made; appends one line per read to
# HOME/reads: "END_US RESULT K COPY LATENCY_US HUNG".
site_reader_loop() {
  local tool=$1 level=$2 home=$3 entries=$4 stop=$5 deadline=$6 max=$7 reads=0
  mkdir -p "$home"
  while [ ! -e "$stop" ] && [ "$(date +%s)" -lt "$deadline" ] && [ "$reads" -lt "$max" ]; do
    site_read "$tool" "$level" "$home" "$entries"
    reads=$((reads + 1))
    echo "$(site_now_us) $read_result ${read_k:--} $read_copy $read_us $read_hung" >> "$home/reads"
    # What the tool said when it served the copy or failed (its first line).
    [ "$read_copy" = 1 ] || [ "$read_result" = failed ] && head -n 1 "$home/err" >> "$home/said"
    # A pause between a reader's reads, in seconds (site_reader_pause, none by
    # default): users do not start the component back to back.
    [ -n "${site_reader_pause:-}" ] && sleep "$site_reader_pause"
  done
}

# site_reads_summary FILE...: "READS WHOLE TORN FAILED COPIED HUNG" over reader logs.
site_reads_summary() {
  cat "$@" 2> /dev/null | awk '
    { reads++; if ($2 == "whole") whole++; else if ($2 == "torn") torn++; else failed++;
      if ($4 == 1) copied++; if ($6 == 1) hung++ }
    END { printf "%d %d %d %d %d %d\n", reads, whole, torn, failed, copied, hung }'
}

# site_percentiles FILE: "p50 p99 max count" of the numbers in FILE (one a line).
site_percentiles() {
  sort -n "$1" | awk '{ v[NR] = $1 }
    END { if (NR == 0) { print "- - - 0"; exit }
          p50 = v[int((NR - 1) * 0.50) + 1]; p99 = v[int((NR - 1) * 0.99) + 1];
          printf "%d %d %d %d\n", p50, p99, v[NR], NR }'
}

# site_torn_verdict TORN: 0 when the torn reads are within ZEP_SITE_MAX_TORN
# (see the top of this file); prints the verdict either way.
site_torn_verdict() {
  local torn=$1 limit=${ZEP_SITE_MAX_TORN:-0}
  if [ "$limit" = report ]; then
    [ "$torn" -gt 0 ] &&
      echo "torn reads: $torn, reported and not failed (ZEP_SITE_MAX_TORN=report)"
    return 0
  fi
  if [ "$torn" -gt "$limit" ]; then
    echo "FAIL: $torn torn reads, more than ZEP_SITE_MAX_TORN=$limit"
    return 1
  fi
  return 0
}
