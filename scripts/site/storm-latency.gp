# The login storm's latency per process against the number of clients, one
# pair of lines (p50, p99) per level size; with `before` (the same columns
# from an earlier run, e.g. docs/site-scale-before.tsv), its p50 beside
# them. Run by scripts/site-sim --plot [--before FILE]:
#   gnuplot -e "data='storm-by-clients.tsv'; output='x.png'; sizes='10 1000'; procs=4; delay='1+0.5'; fs='sshfs'; before=''" storm-latency.gp
# data: one block per level size, in the order of sizes (entries, clients,
# p50_ms, p99_ms, requests, content, wire, local_p50_ms, local_p99_ms), blocks separated by two blank lines.
if (!exists("before")) before = ''
set terminal pngcairo size 1000,760 font "DejaVu Sans,10"
set output output
set title sprintf("Login storm over %s: each client starts %d processes at once (every link %s ms each way)", fs, procs, delay)
set xlabel "clients logging in at once"
set ylabel "wall time per process (ms, logarithmic)"
set key below maxrows 4 width -2
set grid
set logscale y
plot for [b=1:words(sizes)] data index (b-1) using 2:3 with linespoints lw 2 pt 7 lc b \
       title word(sizes, b) . " directories, p50", \
     for [b=1:words(sizes)] data index (b-1) using 2:4 with linespoints lw 2 pt 5 dt 2 lc b \
       title word(sizes, b) . " directories, p99", \
     for [b=1:words(sizes)] data index (b-1) using 2:8 with lines lw 1 dt 3 lc b \
       title word(sizes, b) . " directories, local copy, p50 (the CPUs alone)", \
     for [b=1:(before eq '' ? 0 : words(sizes))] before index (b-1) using 2:3 with linespoints lw 1 pt 6 dt 4 lc b \
       title word(sizes, b) . " directories, p50 before (level read whole)"
