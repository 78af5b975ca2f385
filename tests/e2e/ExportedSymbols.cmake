# Lists the dynamic symbols a built plug-in library defines (nm -D
# --defined-only) and fails unless they are exactly its format's entry points.
# Anything more is a symbol that a host loading plug-ins with global symbol
# scope could bind another plug-in's calls to; anything less and the host
# cannot load the plug-in at all.
#
# Inputs: NM, LIBRARY (the built plug-in library), ENTRY_POINTS (the names it
# must export, separated by spaces).
cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}: ${result} ${errors}")
endif()

# Each line is "address type name"; the name is the last field.
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
    if(line MATCHES "([^ \t]+)[ \t]*$")
        list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
endforeach()

separate_arguments(expected UNIX_COMMAND "${ENTRY_POINTS}")
set(extra ${exported})
list(REMOVE_ITEM extra ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${exported})

list(LENGTH exported exported_count)
message(STATUS "${LIBRARY} exports ${exported_count} symbols")
if(missing)
    message(SEND_ERROR "entry points not exported: ${missing}")
endif()
if(extra)
    list(LENGTH extra extra_count)
    list(SUBLIST extra 0 20 shown)
    string(REPLACE ";" "\n  " shown "${shown}")
    message(SEND_ERROR "${extra_count} symbols exported beyond the entry points, among them:\n  ${shown}")
endif()
