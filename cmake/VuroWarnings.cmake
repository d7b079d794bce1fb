# Warnings the project keeps clean; CI turns them into errors, users are not stopped by them.
function(vuro_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(VURO_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
      -Wcast-align -Wnull-dereference
      $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>)
    if(VURO_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
