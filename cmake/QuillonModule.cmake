# One library per subsystem folder, its tests beside it.
#
# quillon_module(<target>
#                [SHARED | VELLUMUI]
#                [DEPS <public libraries>...]
#                [PRIVATE_DEPS <private libraries>...]
#                [TEST_DEPS <libraries for the tests only>...])
#
# Builds <target> from the folder's *.cpp files. When the folder has a tests/
# sub-folder with *.cpp files, they become one GoogleTest executable,
# <target>_tests, whose cases are registered with CTest. Test executables land
# in the runtime folder beside the program's data files. Source lists are
# globbed so that adding a file needs no edit here; CONFIGURE_DEPENDS makes
# the build notice new files.
#
# VELLUMUI makes the folder one part of the toolkit's shared library,
# libvellumui.so (toolkit/vellumui): its sources compile into the object
# library <target>_objects, and <target> itself is a name that links the
# shared library. Every program and library that names a toolkit part thus
# gets the one copy of the toolkit's process-wide state (the manager, the
# creation table, the installed platform) and never a second, static one.
# DEPS and PRIVATE_DEPS that are toolkit parts give the objects their usage
# requirements only; the others are linked by the shared library.
function(quillon_module target)
    cmake_parse_arguments(ARG "SHARED;VELLUMUI" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(ARG_VELLUMUI)
        quillon_vellumui_part(${target} "${sources}" "${ARG_DEPS}" "${ARG_PRIVATE_DEPS}")
    elseif(NOT sources)
        # Headers only, so far.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    else()
        if(ARG_SHARED)
            add_library(${target} SHARED ${sources})
        else()
            add_library(${target} STATIC ${sources})
        endif()
        target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()

    file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(test_sources)
        add_executable(${target}_tests ${test_sources})
        target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS}
                              GTest::gmock GTest::gtest GTest::gtest_main)
        quillon_test_build(${target}_tests)
        # Tests find the shipped data files (config.xml, layouts, language,
        # skins) in the runtime folder, as the program does.
        add_dependencies(${target}_tests quillon_data)
        # A test that lacks what it needs (a display, a kernel device) exits
        # with 77 and shows as skipped.
        gtest_discover_tests(${target}_tests
            DISCOVERY_TIMEOUT 120
            PROPERTIES SKIP_RETURN_CODE 77)
    endif()
endfunction()

# One part of libvellumui.so; see VELLUMUI above. The parts are recorded in
# global properties that toolkit/vellumui reads once every part exists:
# VELLUMUI_PARTS (the part names), VELLUMUI_PUBLIC_LIBRARIES and
# VELLUMUI_PRIVATE_LIBRARIES (what the shared library links).
function(quillon_vellumui_part target sources deps private_deps)
    get_property(parts GLOBAL PROPERTY VELLUMUI_PARTS)
    set(public_usage)
    set(private_usage)
    foreach(kind IN ITEMS public private)
        if(kind STREQUAL "public")
            set(entries ${deps})
        else()
            set(entries ${private_deps})
        endif()
        foreach(dep IN LISTS entries)
            if(dep IN_LIST parts)
                if(TARGET ${dep}_objects)
                    list(APPEND ${kind}_usage ${dep}_objects)
                endif()
            else()
                list(APPEND ${kind}_usage ${dep})
                string(TOUPPER ${kind} upper)
                set_property(GLOBAL APPEND PROPERTY VELLUMUI_${upper}_LIBRARIES ${dep})
            endif()
        endforeach()
    endforeach()
    if(sources)
        add_library(${target}_objects OBJECT ${sources})
        target_include_directories(${target}_objects PUBLIC "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target}_objects PUBLIC ${public_usage} PRIVATE ${private_usage})
    endif()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE vellumui)
    set_property(GLOBAL APPEND PROPERTY VELLUMUI_PARTS ${target})
endfunction()

# How test programs are compiled: test sources are many small files that each
# parse GoogleTest and the same standard headers, so
#   QUILLON_UNITY_TESTS compiles them in batches (CMake's unity build; a file
#     whose file-local names clash with another's is listed below, or better,
#     the name is given one home), and
#   QUILLON_PRECOMPILED_HEADERS parses GoogleTest and the standard library
#     once per test program (a precompiled header).
# Neither changes what is compiled, only how often headers are parsed.
# Measured on 2 cores (sanitizer build, no ccache; the core, device and keys
# test programs, 28 sources): 81.7 s as separate files, 51.0 s in unity
# batches, 88.5 s with the precompiled header, 61.5 s with both. The
# sanitizers' code generation, not parsing, dominates, and each program's
# header must be precompiled before its sources start; so batches are on and
# the precompiled header is off by default.
option(QUILLON_UNITY_TESTS "Compile each test program's sources in batches" ON)
set(QUILLON_UNITY_BATCH_SIZE 8 CACHE STRING "Test sources per unity batch")
option(QUILLON_PRECOMPILED_HEADERS "Precompile GoogleTest and standard headers for tests" OFF)
# Test sources kept out of the unity batches, each for a name a neighbour in
# its batch defines too (better: give the name one home, then drop the entry).
set(QUILLON_UNITY_SKIP
    # includes <linux/input-event-codes.h>, whose KEY_INFO macro breaks the
    # keyboard view's header for the files after it
    app/ui/pages/keys/tests/KeyPageTests.cpp
    # kDialogApply, also in KeyFlowTests.cpp
    app/tests/MacroFlowTests.cpp
    # its own kSkipped beside tools/testing/XServer.h's
    app/tests/RunScriptTests.cpp)
set(QUILLON_TEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <chrono> <filesystem> <functional> <map> <memory> <mutex>
    <string> <thread> <vector>)

function(quillon_test_build target)
    if(QUILLON_UNITY_TESTS)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLON_UNITY_BATCH_SIZE})
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${source}")
            if(relative IN_LIST QUILLON_UNITY_SKIP)
                set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endif()
    if(QUILLON_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${QUILLON_TEST_PCH_HEADERS})
        # ccache caches compilations that use a precompiled header only when
        # told to overlook the header's time stamps and defines.
        if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
            set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
                "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CMAKE_CXX_COMPILER_LAUNCHER}")
        endif()
    endif()
endfunction()
