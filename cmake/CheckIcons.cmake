# Checks the generated theme icons with ImageMagick's identify:
# cmake -DICON_ROOT=<hicolor folder> -DICON_SIZES="16;24;..." -P CheckIcons.cmake
find_program(IDENTIFY identify REQUIRED)
foreach(size IN LISTS ICON_SIZES)
  set(icon ${ICON_ROOT}/${size}x${size}/apps/arvelo.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "missing ${icon}")
  endif()
  execute_process(
    COMMAND ${IDENTIFY} -format "%m %wx%h %[channels] %[fx:int(255*p{0,0}.a)]" ${icon}
    OUTPUT_VARIABLE seen RESULT_VARIABLE status)
  set(expected "PNG ${size}x${size} srgba 0")
  if(NOT status EQUAL 0 OR NOT seen STREQUAL expected)
    message(FATAL_ERROR "${icon}: expected \"${expected}\", identify says \"${seen}\"")
  endif()
  message(STATUS "${icon}: ${seen}")
endforeach()
