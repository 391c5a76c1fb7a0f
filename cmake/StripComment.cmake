# Run by CPack after CompressManPages.cmake, in the package's staging
# folder: each staged program loses its .comment section, the compilers'
# version strings (CPACK_TEMPCONV_OBJCOPY is set in Packaging.cmake).
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*" "${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/*")
if(NOT programs)
  message(FATAL_ERROR "no program under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_TEMPCONV_OBJCOPY} --remove-section=.comment ${program} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy --remove-section=.comment ${program} failed: ${status}")
  endif()
endforeach()
