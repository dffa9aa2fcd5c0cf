// The emulated CPU and memory of one run, as the interrupt handlers see
// them. Only the handlers (dos_interrupts.cpp, video_interrupts.cpp) and
// cpu.cpp and dos_executable.cpp include this.
#pragma once

#include "simulated_pc/simulated_pc.h"
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/service_contracts.h"

#include <unicorn/unicorn.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pcsim {

class Cpu {
public:
    // The emulator with the program's memory and hooks; each run lays the
    // memory out afresh, so one Cpu serves many runs of its program, and
    // Unicorn keeps the code it translated.
    Cpu(const LoadedProgram& program, uint64_t instruction_limit, ServiceRegisters service_registers,
        InstructionCounting counting);
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    DosRun run(sim::SimulatedPc& pc);

    // The simulated PC of the run in progress.
    sim::SimulatedPc& pc() const { return *pc_; }

    // 16-bit registers; the high halves of the 32-bit ones stay as they are,
    // as DOS and the BIOS leave them.
    uint16_t get(uc_x86_reg reg) const;
    void set(uc_x86_reg reg, uint16_t value);
    void set_low_byte(uc_x86_reg reg, uint8_t value);
    void set_carry(bool carry);
    // The whole 32-bit registers, for the scrambling after a service.
    uint32_t get32(uc_x86_reg reg) const;
    void set32(uc_x86_reg reg, uint32_t value);

    // Up to `count` bytes from a linear address; fewer at the end of memory.
    std::vector<uint8_t> read_memory(uint32_t linear, size_t count) const;

    // Ends the run with a fault at the current instruction.
    void fault(const std::string& what);
    // Ends the run after INT 21h AH=4Ch or INT 20h.
    void stop_after_terminate();
    // The segment of the running program's PSP.
    uint16_t psp_segment() const { return program_.psp_segment; }

private:
    static void on_instruction(uc_engine* uc, uint64_t address, uint32_t size, void* self);
    static void on_block(uc_engine* uc, uint64_t address, uint32_t size, void* self);
    static void on_interrupt(uc_engine* uc, uint32_t number, void* self);
    static void on_write(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value, void* self);
    static uint64_t on_low_page_read(uc_engine* uc, uint64_t offset, unsigned size, void* self);
    static void on_low_page_write(uc_engine* uc, uint64_t offset, unsigned size, uint64_t value, void* self);

    void lay_out_memory();
    void set_start_registers();
    void add_hooks();
    void write_memory(uint32_t linear, const std::vector<uint8_t>& bytes);
    // A store outside the program's block: a service when it is one of the
    // stores DOS and the BIOS allow, else a fault, which stops the run.
    void judge_store(uint64_t address, unsigned size, uint64_t value);
    // Runs a hook's work; an error of the emulator becomes a fault, as no
    // exception may pass through Unicorn's C frames.
    template <typename Work>
    void guarded(Work work);
    // After every service: the BIOS data bytes follow the machine, and a
    // fault the simulated PC found ends the run.
    void after_service();
    // The machine's mode byte, rows byte and no-clear bit into the BIOS data area.
    void show_video_state();
    std::string current_address() const;
    bool stopped() const { return fault_ || terminated_; }

    uc_engine* uc_ = nullptr;
    uc_context* start_context_ = nullptr; // the CPU as uc_open left it
    sim::SimulatedPc* pc_ = nullptr;
    // Where the last run's lead-byte table lay (DOS's memory outside the
    // program's block holds nothing else that a run changes).
    uint32_t table_linear_ = 0;
    size_t table_bytes_ = 0;
    bool laid_out_ = false; // memory holds an earlier run's layout, not zeros
    // The first 4 KB, the interrupt vectors and the BIOS data area, kept
    // here and served to the CPU as a device page: so every access to the
    // BIOS data bytes is seen without a read hook, which would break far
    // returns in Unicorn's 16-bit mode (unicorn-engine/unicorn#966).
    std::array<uint8_t, 0x1000> low_page_{};
    LoadedProgram program_;
    uint64_t instruction_limit_;
    ServiceRegisters service_registers_;
    InstructionCounting counting_;
    Scrambler scrambler_; // restarted by every run
    uint64_t instructions_ = 0;
    uint64_t current_linear_ = 0; // the instruction being executed
    size_t faults_seen_ = 0;
    bool terminated_ = false;
    std::optional<std::string> fault_;
};

void terminate_interrupt(Cpu& cpu); // INT 20h; the other services are rows of SERVICE_CONTRACTS

} // namespace pcsim
