# Runs JUCE's LV2 description generator on a copy of the built plug-in library,
# as the build does, and checks the mender that runs after it: on the
# generator's output (and on the same with an empty homepage, and on its own
# output) it gives exactly the built bundle's description; on text it does not
# expect it fails and leaves the file as it was.
#
# Inputs: HELPER (JUCE's generator), MENDER, LIBRARY (the built plug-in
# library; its folder is the built bundle), WEBSITE, EMAIL, WORK_DIR.
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${WORK_DIR}")
set(bundle "${WORK_DIR}/copy.lv2")
file(MAKE_DIRECTORY "${bundle}")
file(COPY "${LIBRARY}" DESTINATION "${bundle}")
get_filename_component(library_name "${LIBRARY}" NAME)
get_filename_component(built_bundle "${LIBRARY}" DIRECTORY)
set(ttl "${bundle}/dsp.ttl")

# The generator makes a processor: keep it out of the real home folder.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DOCUMENTS_DIR "HOME=${WORK_DIR}"
                        "${HELPER}" "${bundle}/${library_name}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "JUCE's generator failed: ${result}")
endif()
file(READ "${ttl}" generated)

# Writes text as the description, runs the mender and returns its exit code.
function(mend text out_result)
    file(WRITE "${ttl}" "${text}")
    execute_process(COMMAND "${MENDER}" "${bundle}" "${WEBSITE}" "${EMAIL}"
                    RESULT_VARIABLE result ERROR_VARIABLE message)
    message(STATUS "mender: ${result} ${message}")
    set(${out_result} "${result}" PARENT_SCOPE)
endfunction()

# Replaces from by to in the generator's output; fails if from is not there,
# so no case passes without testing anything.
function(variant from to out_text)
    string(FIND "${generated}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the generator's output has no '${from}'")
    endif()
    string(REPLACE "${from}" "${to}" text "${generated}")
    set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${built_bundle}/dsp.ttl" built)
variant("foaf:homepage <${WEBSITE}>" "foaf:homepage <>" empty_homepage)
foreach(case generated empty_homepage built)
    mend("${${case}}" result)
    file(READ "${ttl}" mended)
    if(NOT result EQUAL 0 OR NOT mended STREQUAL built)
        message(FATAL_ERROR "mending the ${case} description did not give the built bundle's description")
    endif()
endforeach()

# A scale point that is neither normalised nor plain, a maintainer line with
# another address or none at all, scale points outside any parameter.
variant("rdf:value 0.25 ;" "rdf:value 0.3 ;" unknown_value)
variant("foaf:mbox <${EMAIL}>" "foaf:mbox <someone@example.com>" other_mailbox)
variant("foaf:homepage" "foaf:page" no_homepage)
variant("\ta lv2:Parameter ;" "\ta lv2:Property ;" no_parameters)
foreach(case unknown_value other_mailbox no_homepage no_parameters)
    mend("${${case}}" result)
    file(READ "${ttl}" after)
    if(result EQUAL 0)
        message(FATAL_ERROR "the mender accepted the ${case} description")
    endif()
    if(NOT after STREQUAL "${${case}}")
        message(FATAL_ERROR "the mender changed the ${case} description it refused")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
