# The host build's settings, and the builds nested in it: the DOS programs
# with the DOS toolchain, and the host code again with sanitizers and as a
# fuzzer. They are nested (ExternalProject) rather than presets of their
# own because a workflow preset runs one configure preset only, and
# `cmake --workflow --preset test` is to build and test all of them in one
# command; a nested build's tests join this build's ctest run.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

option(TAZU_SANITIZE "build the host code with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TAZU_BUILD_DOS "build TAZU.EXE and KOBU.COM with the DOS toolchain" ON)
option(TAZU_FUZZ "build the libFuzzer target, and nothing else of the tests (needs clang)" OFF)
option(TAZU_HARDENING_BUILDS "build the host code again with sanitizers and as a fuzzer, and run their tests with this build's" ON)

add_compile_options(-Wall -Wextra)
if(TAZU_SANITIZE OR TAZU_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

enable_testing()

if(TAZU_BUILD_DOS)
    include(ExternalProject)
    # The shipped programs are built with -Oz; a second build with -O2
    # catches a wrong clobber list or an undefined behaviour that only one
    # optimisation level exposes; a third with -O0 is the one to debug
    # (docs/size.md), which the tables keep working. The DOS build defines
    # no tests: the tests here run its programs through pcsim's library, in
    # step with the host build, so there is no command for
    # CMAKE_CROSSCOMPILING_EMULATOR to wrap.
    foreach(level Oz O2 O0)
        ExternalProject_Add(dos_${level}
            SOURCE_DIR ${PROJECT_SOURCE_DIR}
            BINARY_DIR ${CMAKE_BINARY_DIR}/dos-${level}
            CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/dos-i386.cmake
                       -DDOS_OPTIMIZATION=-${level}
            BUILD_ALWAYS ON
            INSTALL_COMMAND ""
            BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/dos-${level}/TAZU.EXE ${CMAKE_BINARY_DIR}/dos-${level}/KOBU.COM)
    endforeach()
    set(TAZU_EXE ${CMAKE_BINARY_DIR}/dos-Oz/TAZU.EXE)
    set(KOBU_COM ${CMAKE_BINARY_DIR}/dos-Oz/KOBU.COM)
    # The DOS programs themselves, for pcsim or a DOS PC: data to Linux.
    include(GNUInstallDirs)
    install(FILES ${TAZU_EXE} ${KOBU_COM} DESTINATION ${CMAKE_INSTALL_DATADIR}/tazu/dos)
    set_property(GLOBAL APPEND PROPERTY TAZU_INSTALLED_FROM_BUILD ${TAZU_EXE} ${KOBU_COM})
endif()

# The sanitizer build runs every host test again under AddressSanitizer
# and UndefinedBehaviorSanitizer; the fuzz build is clang's, since
# libFuzzer is. Neither builds the DOS programs again, and their tests are
# part of this build's ctest run.
if(TAZU_HARDENING_BUILDS AND NOT TAZU_SANITIZE AND NOT TAZU_FUZZ)
    include(ExternalProject)
    find_program(TAZU_CLANG clang REQUIRED)
    find_program(TAZU_CLANGXX clang++ REQUIRED)
    set(hardening_args -DTAZU_BUILD_DOS=OFF -DTAZU_HARDENING_BUILDS=OFF -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE})
    ExternalProject_Add(host_sanitize
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${CMAKE_BINARY_DIR}/sanitize
        CMAKE_ARGS ${hardening_args} -DTAZU_SANITIZE=ON
        BUILD_ALWAYS ON
        INSTALL_COMMAND "")
    ExternalProject_Add(host_fuzz
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
        CMAKE_ARGS ${hardening_args} -DTAZU_FUZZ=ON
                   -DCMAKE_C_COMPILER=${TAZU_CLANG} -DCMAKE_CXX_COMPILER=${TAZU_CLANGXX}
        BUILD_ALWAYS ON
        INSTALL_COMMAND "")
    # CTest reads the nested builds' test lists as subdirectories of this one.
    set(hardening_tests ${CMAKE_BINARY_DIR}/hardening-tests.cmake)
    file(WRITE ${hardening_tests}
         "subdirs(\"${CMAKE_BINARY_DIR}/sanitize\")\n"
         "subdirs(\"${CMAKE_BINARY_DIR}/fuzz\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${hardening_tests})
endif()
