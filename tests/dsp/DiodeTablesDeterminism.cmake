# Runs the diode table generator again into a fresh directory and compares its
# files byte for byte with the ones the build embedded.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${WORK_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "generator failed: ${result}")
endif()
foreach(name ocdDiodeTable ts9DiodeTable littleGreenDiodeTable cjDiodeTable bluesBreakerDiodeCurve)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                            "${REFERENCE_DIR}/${name}.f32" "${WORK_DIR}/${name}.f32"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${name}.f32 differs between two runs of the generator")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
