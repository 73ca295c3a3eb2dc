# Every outside library comes from Debian's packages (scripts/install-deps).
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
# Crash reports go out over TLS only, through libcurl (the framework is built
# without it); the tests' loopback server speaks TLS through GnuTLS.
find_package(CURL REQUIRED)

pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(GNUTLS REQUIRED IMPORTED_TARGET gnutls)

find_path(POTRACE_INCLUDE_DIR potracelib.h REQUIRED)
find_library(POTRACE_LIBRARY potrace REQUIRED)
add_library(zov_potrace INTERFACE)
target_include_directories(zov_potrace INTERFACE ${POTRACE_INCLUDE_DIR})
target_link_libraries(zov_potrace INTERFACE ${POTRACE_LIBRARY})

find_path(CIMG_INCLUDE_DIR CImg.h REQUIRED)
add_library(zov_cimg INTERFACE)
target_include_directories(zov_cimg INTERFACE ${CIMG_INCLUDE_DIR})
target_compile_definitions(zov_cimg INTERFACE cimg_display=0 cimg_verbosity=0)

# JUCE's modules are compiled once, here, and every target links this library.
add_library(zov_juce STATIC)
target_link_libraries(zov_juce
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures
        juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra juce::juce_cryptography
    PUBLIC
        juce::juce_recommended_config_flags
        ZLIB::ZLIB PNG::PNG JPEG::JPEG Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(zov_juce PUBLIC
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_REPORT_APP_USAGE=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_include_directories(zov_juce INTERFACE
    $<TARGET_PROPERTY:zov_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(zov_juce INTERFACE
    $<TARGET_PROPERTY:zov_juce,COMPILE_DEFINITIONS>)
# Only the framework's flags and system libraries travel to users: linking
# the module targets themselves would compile the framework into every target.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(zov_juce INTERFACE PkgConfig::FREETYPE rt)
# The framework is not our code: its warnings are not ours to fix.
target_compile_options(zov_juce PRIVATE -w)
