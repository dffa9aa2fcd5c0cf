# The DOS build: TAZU.EXE and KOBU.COM from the engine, the profiles and
# the real-DOS platform layer.

set(DOS_OPTIMIZATION "-Oz" CACHE STRING "optimisation level of the DOS programs")

set(dos_compile_options
    -m16              # 16-bit real-mode code for a 386: operand-size prefixes, 386 instructions
    -march=i386       # nothing newer than the 386, DOS/V's own minimum
    ${DOS_OPTIMIZATION}
    -ffreestanding    # no hosted library: the engine uses only <stdint.h>
    -nostdlibinc      # keep the compiler's own headers, never the host's
    -fno-exceptions
    -fno-rtti
    -fno-pic -fno-pie # else clang emits call/pop sequences to find its own address
    -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-threadsafe-statics
    -fno-stack-protector
    -mregparm=3       # arguments in EAX, EDX, ECX: shorter calls than stack pushes
    -mstack-alignment=4 # no padding of frames to 16 bytes: nothing here needs more than a dword
    -freg-struct-return # small structs (DosVersion, LeadByteTable) come back in registers
    -mno-mmx -mno-sse -msoft-float # no FPU or SIMD state in a real-mode program
    -flto             # the platform layer's tiny functions are inlined into the engine
    -ffunction-sections -fdata-sections
    -Wall -Wextra)

# Given to the compile and to the link, where LTO optimises once more:
# - Two prints of different roles on two paths stay two prints: merged into
#   one print of a role chosen at run time, they would need the catalogue
#   as a table in the image, where apart each text's address is an immediate.
# - No function is padded to an alignment (-O2 pads to 16 bytes): the
#   start-up code runs on into program_main, and padding is wasted bytes.
# - A small if/else stays a branch, and a condition stays its own jump,
#   rather than both sides being computed into a select or two conditions
#   into one: in 16-bit code, where every 32-bit register move carries a
#   prefix, the straight-line forms are longer than a 2-byte jump.
# - What both sides of a branch begin with is done once, in front of it.
# - A byte copy stays a byte move: widened to a 32-bit move, which in 32-bit
#   code costs nothing and spares a false dependency, it takes an
#   operand-size prefix here.
# - Loops keep the counters and pointers they are written with: loop
#   strength reduction trades them for induction variables shaped for
#   32-bit code, which here cost prefixes and extra registers.
# (SHELL: keeps CMake from merging the repeated -mllvm.)
set(dos_llvm_options
    "SHELL:-mllvm -simplifycfg-sink-common=false"
    "SHELL:-mllvm -align-all-functions=0"
    "SHELL:-mllvm -two-entry-phi-node-folding-threshold=0"
    "SHELL:-mllvm -simplifycfg-branch-fold-threshold=0"
    "SHELL:-mllvm -hoist-common-insts=true"
    "SHELL:-mllvm -fixup-byte-word-insts=false"
    "SHELL:-mllvm -disable-lsr")
list(APPEND dos_compile_options ${dos_llvm_options})

add_library(dos_engine OBJECT ${ENGINE_SOURCES})
target_compile_definitions(dos_engine PRIVATE TAZU_ENGINE_SOURCE)

add_library(dos_platform OBJECT platform/dos/dos_services.cpp platform/dos/video_bios.cpp)
add_library(dos_start OBJECT platform/dos/start.S)

foreach(target dos_engine dos_platform)
    target_compile_options(${target} PRIVATE ${dos_compile_options})
    target_compile_definitions(${target} PRIVATE TAZU_DOS_BUILD)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES CXX_STANDARD 20 CXX_EXTENSIONS OFF)
endforeach()
target_compile_options(dos_start PRIVATE -m16)

# ld.lld links the LTO bitcode itself; the result is an ELF file whose
# sections objcopy lays out by load address into the flat DOS image. The
# link takes three steps: LTO compiles the whole program into assembly text
# (--lto-emit-asm), which the integrated assembler then encodes as 16-bit
# code, where it picks short forms that LTO's direct object output misses
# (a load or store of AL or AX at a 16-bit address without an address-size
# prefix); the last step links that object with the start-up code. The
# bitcode objects are there a lazy library that nothing pulls in, as their
# compiled code is all in the first step's output.
set(CMAKE_CXX_LINK_EXECUTABLE
    "${DOS_LINKER} --lto-emit-asm <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> -o <TARGET>.s"
    "${CMAKE_CXX_COMPILER} -m16 -march=i386 -c <TARGET>.s -o <TARGET>.o"
    "${DOS_LINKER} <LINK_FLAGS> <TARGET>.o --start-lib <OBJECTS> --end-lib <LINK_LIBRARIES> -o <TARGET>")

include(${PROJECT_SOURCE_DIR}/cmake/size-budgets.cmake)

# The budget is enforced by the linker script on the shipped -Oz build
# only; the -O2 build, which exists to catch what only that level exposes,
# has none (65535: a 64 KB segment).
function(add_dos_program name output linker_script budget)
    add_executable(${name} ${ARGN} $<TARGET_OBJECTS:dos_engine> $<TARGET_OBJECTS:dos_platform>
                   $<TARGET_OBJECTS:dos_start>)
    target_compile_options(${name} PRIVATE ${dos_compile_options})
    target_compile_definitions(${name} PRIVATE TAZU_DOS_BUILD)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES CXX_STANDARD 20 SUFFIX ".elf"
                          LINK_DEPENDS "${PROJECT_SOURCE_DIR}/platform/dos/${linker_script};${PROJECT_SOURCE_DIR}/platform/dos/image.ld")
    target_link_options(${name} PRIVATE
        -m elf_i386
        -T ${PROJECT_SOURCE_DIR}/platform/dos/${linker_script}
        -L ${PROJECT_SOURCE_DIR}/platform/dos   # where INCLUDE finds image.ld
        --gc-sections                            # drop whatever no path of the program reaches
        -Map=${CMAKE_BINARY_DIR}/${output}.map   # read by the size report
        --defsym=__size_budget=$<IF:$<STREQUAL:${DOS_OPTIMIZATION},-Oz>,${budget},65535>
        --no-undefined
        ${dos_llvm_options})
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${DOS_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${output}
        BYPRODUCTS ${CMAKE_BINARY_DIR}/${output}
        COMMENT "Writing ${output}")
endfunction()

add_dos_program(tazu_dos TAZU.EXE exe.ld ${TAZU_EXE_BUDGET} profiles/full_profile.cpp programs/dos/tazu_main.cpp)
add_dos_program(kobu_dos KOBU.COM com.ld ${KOBU_COM_BUDGET} profiles/mini_profile.cpp programs/dos/kobu_main.cpp)
