# vesperly_embed(target name file [name file ...])
# Builds a static library that carries each file's bytes, through the assembler's .incbin,
# and a header <assets/embedded.h> with one accessor per file:
#   std::span<const unsigned char> embedded::<name>();
# A file that does not exist is embedded as an empty array.
function(vesperly_embed target)
  set(gen ${CMAKE_BINARY_DIR}/generated)
  set(asm "\t.section .note.GNU-stack,\"\",@progbits\n\t.section .rodata\n")
  set(hdr "#pragma once\n#include <span>\nnamespace embedded {\n")
  set(src "#include \"assets/embedded.h\"\n")
  set(deps "")
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} name)
    list(GET args ${j} path)
    string(APPEND asm "\t.balign 16\n\t.global vesperly_embedded_${name}_begin\nvesperly_embedded_${name}_begin:\n")
    if(EXISTS ${path})
      string(APPEND asm "\t.incbin \"${path}\"\n")
      list(APPEND deps ${path})
    else()
      message(STATUS "embed: ${path} is missing; embedding it empty")
    endif()
    string(APPEND asm "\t.global vesperly_embedded_${name}_end\nvesperly_embedded_${name}_end:\n\t.byte 0\n")
    string(APPEND hdr "std::span<const unsigned char> ${name}();\n")
    string(APPEND src "extern \"C\" const unsigned char vesperly_embedded_${name}_begin[];\n"
                      "extern \"C\" const unsigned char vesperly_embedded_${name}_end[];\n"
                      "std::span<const unsigned char> embedded::${name}() {\n"
                      "  return {vesperly_embedded_${name}_begin, vesperly_embedded_${name}_end};\n}\n")
  endforeach()
  string(APPEND hdr "}  // namespace embedded\n")
  file(CONFIGURE OUTPUT ${gen}/embedded.S CONTENT "${asm}")
  file(CONFIGURE OUTPUT ${gen}/assets/embedded.h CONTENT "${hdr}")
  file(CONFIGURE OUTPUT ${gen}/embedded.cpp CONTENT "${src}")
  set_source_files_properties(${gen}/embedded.S PROPERTIES OBJECT_DEPENDS "${deps}")
  add_library(${target} STATIC ${gen}/embedded.S ${gen}/embedded.cpp)
  target_include_directories(${target} PUBLIC ${gen})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/assets/scenes ${CMAKE_SOURCE_DIR}/assets/music ${CMAKE_SOURCE_DIR}/assets/sounds)
endfunction()
