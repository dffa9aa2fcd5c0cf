# The host build: the engine on a simulated DOS/V PC, the tools, the tests,
# and the DOS programs through a nested build with the DOS toolchain.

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

# The engine, compiled as for DOS but for the host: it may include only
# the two platform interfaces, which TAZU_ENGINE_SOURCE makes the others enforce.
add_library(engine STATIC ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(engine PRIVATE TAZU_ENGINE_SOURCE)

add_library(profiles STATIC profiles/full_profile.cpp profiles/mini_profile.cpp)
target_include_directories(profiles PUBLIC ${PROJECT_SOURCE_DIR})

add_library(simulated_pc STATIC
    platform/sim/simulated_pc.cpp
    platform/sim/sim_services.cpp
    platform/sim/host_runner.cpp
    platform/sim/console_text.cpp)
target_link_libraries(simulated_pc PUBLIC engine profiles)
# The engine's platform calls resolve into the simulated PC, and its
# runner calls the engine back: one link group.
target_link_libraries(engine PUBLIC simulated_pc)

# Machines as JSON files, for pcsim and the tests.
find_package(nlohmann_json 3 REQUIRED)
add_library(machine_file STATIC platform/sim/machine_file.cpp)
target_link_libraries(machine_file PUBLIC simulated_pc nlohmann_json::nlohmann_json)

foreach(program tazu kobu)
    add_executable(${program} programs/host/${program}.cpp programs/host/host_main.cpp)
    target_link_libraries(${program} PRIVATE simulated_pc)
    target_compile_definitions(${program} PRIVATE TAZU_VERSION="${PROJECT_VERSION}")
endforeach()

if(TAZU_BUILD_DOS)
    include(ExternalProject)
    # The shipped programs are built with -Oz; a second build with -O2
    # catches a wrong clobber list or an undefined behaviour that only one
    # optimisation level exposes.
    foreach(level Oz O2)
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
    include(cmake/dist.cmake)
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

add_subdirectory(tools/pcsim)
add_subdirectory(tools/size_report)
add_subdirectory(tests)

# The quick start's main job: TAZU.EXE, under CPU emulation, on a simulated
# DOS/V PC that starts in the US environment; it reports that, switches to
# V-Text, and a third run reports the V-Text environment it finds (in
# Japanese, as UTF-8 on a terminal). --state carries the machine between runs.
set(DEMO_STATE ${CMAKE_BINARY_DIR}/demo-pc.json)
set(DEMO_PROMPT ${PROJECT_SOURCE_DIR}/tools/pcsim/as-dos-prompt)
if(TAZU_BUILD_DOS)
    set(DEMO_PROGRAM ${TAZU_EXE})
else()
    set(DEMO_PROGRAM tazu) # the host build, when there is no DOS build
endif()
add_custom_target(demo
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/tools/machines/us.json ${DEMO_STATE}
    COMMAND ${DEMO_PROMPT} "TAZU" $<TARGET_FILE:pcsim> --utf8 --state ${DEMO_STATE} ${DEMO_PROGRAM}
    COMMAND ${DEMO_PROMPT} "TAZU VT" $<TARGET_FILE:pcsim> --utf8 --state ${DEMO_STATE} ${DEMO_PROGRAM} VT
    COMMAND ${DEMO_PROMPT} "TAZU" $<TARGET_FILE:pcsim> --utf8 --state ${DEMO_STATE} ${DEMO_PROGRAM}
    USES_TERMINAL
    COMMENT "TAZU.EXE on a simulated DOS/V PC (pcsim); the machine is kept in ${DEMO_STATE}")
add_dependencies(demo pcsim)
if(TAZU_BUILD_DOS)
    add_dependencies(demo dos_Oz)
endif()
