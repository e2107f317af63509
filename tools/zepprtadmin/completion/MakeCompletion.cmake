# Makes the bash completion of zepprtadmin: the script completion/zepprtadmin.in
# with the tool's own words written into it, so that a TAB press runs no
# program. Run at build time, once the tool is built:
#   cmake -D TOOL=zepprtadmin -D TEMPLATE=zepprtadmin.in -D OUTPUT=zepprtadmin
#         -P MakeCompletion.cmake
# The words are what `TOOL --list-names=WHAT` prints: the commands, the
# settings, the options, each command's options, and what completes each
# command's arguments.
cmake_minimum_required(VERSION 3.25)
foreach(variable TOOL TEMPLATE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "MakeCompletion.cmake needs -D ${variable}=...")
  endif()
endforeach()

# The lines `TOOL --list-names=WHAT` prints, as one text without the last
# line feed.
function(tool_words what result)
  execute_process(COMMAND "${TOOL}" "--list-names=${what}"
    OUTPUT_VARIABLE words ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} --list-names=${what} failed (${status}): ${errors}")
  endif()
  string(REGEX REPLACE "\n$" "" words "${words}")
  set(${result} "${words}" PARENT_SCOPE)
endfunction()

# One element of the bash array: [KEY]='TEXT', the text quoted for bash.
function(bash_entry key text result)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${result} "${${result}}    [${key}]='${text}'\n" PARENT_SCOPE)
endfunction()

set(entries "")
foreach(what commands settings options)
  tool_words(${what} words)
  bash_entry(${what} "${words}" entries)
endforeach()
tool_words(commands commands)
string(REPLACE "\n" ";" commands "${commands}")
foreach(command IN LISTS commands)
  tool_words(${command} words)
  bash_entry("options:${command}" "${words}" entries)
endforeach()
tool_words(arguments arguments)
string(REPLACE "\n" ";" arguments "${arguments}")
foreach(line IN LISTS arguments)
  string(FIND "${line}" " " blank)
  string(SUBSTRING "${line}" 0 ${blank} command)
  math(EXPR rest "${blank} + 1")
  string(SUBSTRING "${line}" ${rest} -1 what)
  bash_entry("arguments:${command}" "${what}" entries)
endforeach()

string(CONCAT words
  "# The tool's words, written in when the tool was built (`zepprtadmin\n"
  "# --list-names=WHAT`): the commands, the settings' names, the options that\n"
  "# stand anywhere, each command's options (options:COMMAND) and what\n"
  "# completes its arguments (arguments:COMMAND). Global, as bash-completion\n"
  "# sources this file inside a function.\n"
  "declare -gA _zepprtadmin_words=(\n"
  "${entries}"
  ")\n")
file(READ "${TEMPLATE}" script)
string(FIND "${script}" "@ZEPPRTADMIN_WORDS@\n" marker)
if(marker EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE} has no line @ZEPPRTADMIN_WORDS@ for the tool's words")
endif()
string(REPLACE "@ZEPPRTADMIN_WORDS@\n" "${words}" script "${script}")
file(WRITE "${OUTPUT}.new" "${script}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
