# The DOS build: TAZU.EXE and KOBU.COM from the engine, the profiles and
# the real-DOS platform layer. This file holds what every DOS target
# shares: the flags (carried by the INTERFACE target dos_flags), the link
# rule and add_dos_program; the folders' own CMakeLists.txt use them.

enable_language(ASM)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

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
    -fomit-frame-pointer # also at -O0: a BIOS may change EBP's upper half, which a frame pointer would not survive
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
# - A caller keeps its values in the registers a callee does not touch
#   (interprocedural register allocation) instead of saving them as the
#   calling convention would; safe, as LLVM sees every callee's registers,
#   an asm statement's by its clobbers.
# These are LLVM's internal options, which change and vanish between
# releases without notice; each was chosen by measuring clang 14's code.
# Another clang stops the configure (an unknown -mllvm option fails every
# compile, a known one may now cost bytes) unless DOS_LLVM_OPTIONS is OFF,
# which builds without them and without the size budget.
# (SHELL: keeps CMake from merging the repeated -mllvm.)
option(DOS_LLVM_OPTIONS "tune the DOS code generation with the -mllvm options chosen for clang 14" ON)
set(DOS_LLVM_OPTIONS_CLANG 14)
string(REGEX MATCH "^[0-9]+" dos_clang_major "${CMAKE_CXX_COMPILER_VERSION}")
if(DOS_LLVM_OPTIONS AND NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND dos_clang_major EQUAL DOS_LLVM_OPTIONS_CLANG))
    message(FATAL_ERROR
        "The DOS build's -mllvm options were chosen for clang ${DOS_LLVM_OPTIONS_CLANG}, and this is "
        "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}. Either build with clang ${DOS_LLVM_OPTIONS_CLANG} "
        "(clang, clang++ and ld.lld on the PATH; Debian 12's own are 14), or "
        "configure with -DDOS_LLVM_OPTIONS=OFF, which builds without them: the programs then come out larger "
        "and are not held to their size budget.")
endif()
set(dos_llvm_options
    "SHELL:-mllvm -simplifycfg-sink-common=false"
    "SHELL:-mllvm -align-all-functions=0"
    "SHELL:-mllvm -two-entry-phi-node-folding-threshold=0"
    "SHELL:-mllvm -simplifycfg-branch-fold-threshold=0"
    "SHELL:-mllvm -hoist-common-insts=true"
    "SHELL:-mllvm -fixup-byte-word-insts=false"
    "SHELL:-mllvm -disable-lsr"
    "SHELL:-mllvm -enable-ipra")
if(NOT DOS_LLVM_OPTIONS)
    set(dos_llvm_options)
endif()
list(APPEND dos_compile_options ${dos_llvm_options})

# Every target of the DOS build links this: the flags above, the switch
# that lets platform/dos/dos_only.h tell the DOS build from the host's,
# and the link options every program shares. The start-up code is
# assembly and needs only the 16-bit mode.
add_library(dos_flags INTERFACE)
target_compile_options(dos_flags INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:${dos_compile_options}>
    $<$<COMPILE_LANGUAGE:ASM>:-m16>)
target_compile_definitions(dos_flags INTERFACE TAZU_DOS_BUILD)
target_include_directories(dos_flags INTERFACE ${PROJECT_SOURCE_DIR})
target_link_options(dos_flags INTERFACE
    -m elf_i386
    --gc-sections  # drop whatever no path of the program reaches
    --no-undefined
    ${dos_llvm_options})

# ld.lld links the LTO bitcode itself; the result is an ELF file whose
# sections objcopy lays out by load address into the flat DOS image. The
# link takes three steps: LTO compiles the whole program into assembly text
# (--lto-emit-asm), which the integrated assembler then encodes as 16-bit
# code, where it picks short forms that LTO's direct object output misses
# (a load or store of AL or AX at a 16-bit address without an address-size
# prefix); the last step links that object with the start-up code. The
# bitcode objects are there a lazy library that nothing pulls in, as their
# compiled code is all in the first step's output.
#
# Between the first two steps, cmake/near-calls.py makes the compiled
# code's calls and returns 16-bit (CALLW, RETW: 3 and 1 bytes, where the
# 32-bit ones take 6 and 2), after proving for every function that no
# access reaches the stack at or above its return address, where the
# return address's size would show; the link fails when one does. The
# -O0 build keeps 32-bit calls: there a function with four arguments
# (DosServices::write_table_word) takes one on the stack.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(DOS_OPTIMIZATION STREQUAL "-O0")
    set(dos_near_calls "")
else()
    set(dos_near_calls "${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/near-calls.py <TARGET>.s")
endif()
set(CMAKE_CXX_LINK_EXECUTABLE
    "${CMAKE_LINKER} --lto-emit-asm <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> -o <TARGET>.s"
    ${dos_near_calls}
    "${CMAKE_CXX_COMPILER} -m16 -march=i386 -c <TARGET>.s -o <TARGET>.o"
    "${CMAKE_LINKER} <LINK_FLAGS> <TARGET>.o --start-lib <OBJECTS> --end-lib <LINK_LIBRARIES> -o <TARGET>")

# A DOS program from its SOURCES and the OBJECT libraries in OBJECTS
# (engine, platform, start-up code, profile), linked with one of the
# scripts in platform/dos/ into OUTPUT, with OUTPUT.map beside it. The
# scripts assert only what DOS and the program's layout need; the size
# budgets are tests of the host build (cmake/size-budgets.cmake).
function(add_dos_program name)
    cmake_parse_arguments(PARSE_ARGV 1 program "" "OUTPUT;LINKER_SCRIPT" "SOURCES;OBJECTS")
    set(objects)
    foreach(library IN LISTS program_OBJECTS)
        list(APPEND objects $<TARGET_OBJECTS:${library}>)
    endforeach()
    set(scripts ${PROJECT_SOURCE_DIR}/platform/dos)
    add_executable(${name} ${program_SOURCES} ${objects})
    target_link_libraries(${name} PRIVATE dos_flags)
    set_target_properties(${name} PROPERTIES SUFFIX ".elf"
                          LINK_DEPENDS "${scripts}/${program_LINKER_SCRIPT};${scripts}/image.ld;${PROJECT_SOURCE_DIR}/cmake/near-calls.py")
    target_link_options(${name} PRIVATE
        -T ${scripts}/${program_LINKER_SCRIPT}
        -L ${scripts}                                     # where INCLUDE finds image.ld
        -Map=${CMAKE_BINARY_DIR}/${program_OUTPUT}.map)   # read by the size report
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${program_OUTPUT}
        BYPRODUCTS ${CMAKE_BINARY_DIR}/${program_OUTPUT}
        COMMENT "Writing ${program_OUTPUT}")
endfunction()
