// The emulated CPU and memory of one run, as the interrupt handlers see
// them. Only the handlers (dos_interrupts.cpp, video_interrupts.cpp) and
// dos_executable.cpp include this.
#pragma once

#include "platform/sim/simulated_pc.h"
#include "tools/pcsim/dos_executable.h"

#include <unicorn/unicorn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pcsim {

class Cpu {
public:
    Cpu(sim::SimulatedPc& pc, const LoadedProgram& program, uint64_t instruction_limit);
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    DosRun run();

    sim::SimulatedPc& pc;

    // 16-bit registers; the high halves of the 32-bit ones stay as they are,
    // as DOS and the BIOS leave them.
    uint16_t get(uc_x86_reg reg) const;
    void set(uc_x86_reg reg, uint16_t value);
    void set_low_byte(uc_x86_reg reg, uint8_t value);
    void set_carry(bool carry);

    // Up to `count` bytes from a linear address; fewer at the end of memory.
    std::vector<uint8_t> read_memory(uint32_t linear, size_t count) const;

    // Ends the run with a fault at the current instruction.
    void fault(const std::string& what);
    // Ends the run after INT 21h AH=4Ch.
    void stop_after_terminate();

private:
    static void on_instruction(uc_engine* uc, uint64_t address, uint32_t size, void* self);
    static void on_interrupt(uc_engine* uc, uint32_t number, void* self);
    static void on_write(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value, void* self);
    static void on_read(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value, void* self);

    void lay_out_memory();
    void set_start_registers();
    void add_hooks();
    void write_memory(uint32_t linear, const std::vector<uint8_t>& bytes);
    // After every service: the BIOS data byte follows the machine, and a
    // fault the simulated PC found ends the run.
    void after_service();
    std::string current_address() const;
    bool stopped() const { return fault_ || terminated_; }

    uc_engine* uc_ = nullptr;
    const LoadedProgram& program_;
    uint64_t instruction_limit_;
    uint64_t instructions_ = 0;
    uint64_t current_linear_ = 0; // the instruction being executed
    size_t faults_seen_ = 0;
    bool terminated_ = false;
    std::optional<std::string> fault_;
};

void dos_interrupt(Cpu& cpu);       // INT 21h
void multiplex_interrupt(Cpu& cpu); // INT 2Fh
void video_interrupt(Cpu& cpu);     // INT 10h

} // namespace pcsim
