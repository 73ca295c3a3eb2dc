# Turns every gpu/shaders/*.glsl file into a C++ string constant of one line,
# ShaderSource::<file name>, in the generated header ShaderSources.h.
# Comment lines (//) are dropped and line breaks with their indentation become
# one tab, so a text may be written over several lines for reading.
function(zov_embed_shaders shader_dir output_header)
    file(GLOB shader_files CONFIGURE_DEPENDS ${shader_dir}/*.glsl)
    list(SORT shader_files)
    set(body "")
    foreach(file ${shader_files})
        get_filename_component(name ${file} NAME_WE)
        file(READ ${file} text)
        string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "" text "${text}")
        string(REGEX REPLACE "[ \t\r\n]+$" "" text "${text}")
        string(REGEX REPLACE "^[ \t\r\n]+" "" text "${text}")
        string(REGEX REPLACE "[ \t]*\r?\n[ \t\r\n]*" "\t" text "${text}")
        string(APPEND body "inline constexpr char ${name}[] = R\"zovglsl(${text})zovglsl\";\n")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    endforeach()
    set(content "// Generated from gpu/shaders/*.glsl; do not edit.\n#pragma once\n\nnamespace ShaderSource\n{\n${body}} // namespace ShaderSource\n")
    # Written only when changed, so that an unrelated re-configure rebuilds nothing.
    if(EXISTS ${output_header})
        file(READ ${output_header} old)
    endif()
    if(NOT "${old}" STREQUAL "${content}")
        file(WRITE ${output_header} "${content}")
    endif()
endfunction()
