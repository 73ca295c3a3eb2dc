# The key of the enciphered shader texts has one form: ten lower-case letters
# and digits. Included by the build, which refuses any other key; run as a
# script (cmake -DZOV_SHADER_KEY=... -P ZovShaderKey.cmake) by the tests.
function(zov_check_shader_key key)
    if(NOT key MATCHES "^[a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9]$")
        message(FATAL_ERROR "ZOV_SHADER_KEY must be 10 lower-case letters and digits, not \"${key}\"")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    zov_check_shader_key("${ZOV_SHADER_KEY}")
endif()
