// The emulated CPU of a DOS run: its memory laid out as DOS's EXEC leaves
// it, the hooks that answer services and judge stores, and one run.
#include "tools/pcsim/cpu.h"

#include "simulated_pc/host_text.h"
#include "simulated_pc/machine_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace pcsim {

namespace {

// 1 MB and the 64 KB above it that FFFFh:xxxx reaches: all a real-mode
// address can name, so that no access finds unmapped memory.
constexpr uint32_t MEMORY_BYTES = 0x110000;
// The device page below it, the vectors and the BIOS data area.
constexpr uint32_t LOW_PAGE_BYTES = 0x1000;
// The widest store Unicorn reports as one write: an x87 double or an MMX
// register. Wider ones (FSTP TBYTE, FSAVE) come as several of these.
constexpr uint32_t WIDEST_STORE = 8;
// uc_emu_start runs until this address, which no real-mode code can reach.
constexpr uint64_t NEVER_REACHED = 0x200000;

// The program's free memory holds this, not zeros: DOS does not clear
// memory, and INT 3 stops a jump into it at once.
constexpr uint8_t UNINITIALISED = 0xCC;
// The high halves of the 32-bit registers at start: DOS sets only the low ones.
constexpr uint32_t REGISTER_HIGH_HALF = 0x5A5A0000;

using sim::hex;

void check(uc_err error, const char* what)
{
    if (error != UC_ERR_OK)
        throw std::runtime_error(std::string("Unicorn: ") + what + ": " + uc_strerror(error));
}

} // namespace

Cpu::Cpu(const LoadedProgram& program, uint64_t instruction_limit, ServiceRegisters service_registers,
         InstructionCounting counting)
    : program_(program), instruction_limit_(instruction_limit), service_registers_(service_registers),
      counting_(counting)
{
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "open");
    check(uc_mmio_map(uc_, 0, LOW_PAGE_BYTES, &Cpu::on_low_page_read, this, &Cpu::on_low_page_write, this),
          "map the low page");
    check(uc_mem_map(uc_, LOW_PAGE_BYTES, MEMORY_BYTES - LOW_PAGE_BYTES, UC_PROT_ALL), "map memory");
    add_hooks();
    check(uc_context_alloc(uc_, &start_context_), "allocate a context");
    check(uc_context_save(uc_, start_context_), "save the CPU");
}

Cpu::~Cpu()
{
    if (start_context_)
        uc_context_free(start_context_);
    uc_close(uc_);
}

void Cpu::write_memory(uint32_t linear, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    for (; done < bytes.size() && linear + done < LOW_PAGE_BYTES; ++done)
        low_page_[linear + done] = bytes[done];
    if (done == bytes.size())
        return;
    const uint32_t start = linear + uint32_t(done);
    const uint8_t* const wanted = bytes.data() + done;
    const size_t count = bytes.size() - done;
    if (!laid_out_) {
        check(uc_mem_write(uc_, start, wanted, count), "write memory");
        return;
    }
    // Later runs write only the pieces that differ from what memory holds:
    // a store into a page of translated code throws its translations
    // away, and most bytes an earlier run left are the new run's too.
    constexpr size_t PIECE = 64;
    const std::vector<uint8_t> held = read_memory(start, count);
    for (size_t at = 0; at < count; at += PIECE) {
        const size_t length = std::min(PIECE, count - at);
        if (std::memcmp(held.data() + at, wanted + at, length) != 0)
            check(uc_mem_write(uc_, start + at, wanted + at, length), "write memory");
    }
}

std::vector<uint8_t> Cpu::read_memory(uint32_t linear, size_t count) const
{
    if (linear >= MEMORY_BYTES)
        return {};
    std::vector<uint8_t> bytes(std::min<size_t>(count, MEMORY_BYTES - linear));
    size_t done = 0;
    for (; done < bytes.size() && linear + done < LOW_PAGE_BYTES; ++done)
        bytes[done] = low_page_[linear + done];
    if (done < bytes.size())
        check(uc_mem_read(uc_, linear + done, bytes.data() + done, bytes.size() - done), "read memory");
    return bytes;
}

void Cpu::lay_out_memory()
{
    low_page_.fill(0);
    const sim::Machine& machine = pc().machine;
    sim::check_machine(machine);

    // The BIOS data area.
    show_video_state();

    // DOS's lead-byte table, from its length word on.
    // An earlier run's table, elsewhere, goes back to the zeros a fresh
    // emulator holds there.
    if (table_bytes_ > 0)
        write_memory(table_linear_, std::vector<uint8_t>(table_bytes_, 0));
    table_bytes_ = 0;
    if (machine.lead_table_kind == sim::LeadTableKind::present) {
        table_linear_ = uint32_t(machine.lead_table_linear() + sim::LEAD_TABLE_FIRST_WRITABLE);
        table_bytes_ = machine.lead_table.size();
        write_memory(table_linear_, machine.lead_table);
    }

    // The program's block: free memory, then the PSP and the image over it.
    const uint32_t psp = program_.psp_linear();
    write_memory(psp, std::vector<uint8_t>(program_.block_paragraphs * 16, UNINITIALISED));
    std::vector<uint8_t> prefix(0x100, 0);
    prefix[0x00] = 0xCD; // INT 20h: a .COM's RET to offset 0 ends the program this way
    prefix[0x01] = 0x20;
    const uint32_t block_end_segment = program_.psp_segment + program_.block_paragraphs;
    prefix[0x02] = uint8_t(block_end_segment); // the first segment behind the block
    prefix[0x03] = uint8_t(block_end_segment >> 8);
    prefix[0x50] = 0xCD; // INT 21h, RETF: DOS's far-call entry
    prefix[0x51] = 0x21;
    prefix[0x52] = 0xCB;
    for (const size_t fcb : {0x5C, 0x6C}) // two unopened FCBs: default drive, blank names
        std::fill_n(prefix.begin() + fcb + 1, 11, ' ');
    std::copy(pc().command_tail.begin(), pc().command_tail.end(), prefix.begin() + 0x80);
    write_memory(psp, prefix);
    write_memory(program_.image_linear(), program_.image);
    if (!program_.exe) // DOS pushes a zero word, so that a .COM's RET reaches PSP:0000h
        write_memory(uint32_t(program_.ss) * 16 + program_.sp, {0, 0});
}

void Cpu::set_start_registers()
{
    auto set32 = [&](uc_x86_reg reg, uint16_t low) {
        const uint32_t value = REGISTER_HIGH_HALF | low;
        check(uc_reg_write(uc_, reg, &value), "set register");
    };
    // As DOS's EXEC leaves them: DS and ES at the PSP, AX the drive flags.
    set32(UC_X86_REG_EAX, 0);
    set32(UC_X86_REG_EBX, 0);
    set32(UC_X86_REG_ECX, 0x00FF);
    set32(UC_X86_REG_EDX, program_.psp_segment);
    set32(UC_X86_REG_ESI, program_.ip);
    set32(UC_X86_REG_EDI, program_.sp);
    set32(UC_X86_REG_EBP, 0x091C);
    set32(UC_X86_REG_ESP, program_.sp);
    set(UC_X86_REG_DS, program_.psp_segment);
    set(UC_X86_REG_ES, program_.psp_segment);
    set(UC_X86_REG_FS, 0);
    set(UC_X86_REG_GS, 0);
    set(UC_X86_REG_SS, program_.ss);
    set(UC_X86_REG_CS, program_.cs);
    const uint32_t flags = 0x0202; // interrupts enabled, direction up
    check(uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags), "set flags");
}

void Cpu::add_hooks()
{
    uc_hook hook;
    // A hook on every instruction doubles the cost of translating and of
    // running the code; a hook on every block adds the block's count of
    // instructions, which Unicorn keeps with its translation.
    if (counting_ == InstructionCounting::every_instruction)
        check(uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&Cpu::on_instruction), this, 1, 0),
              "hook instructions");
    else
        check(uc_hook_add(uc_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&Cpu::on_block), this, 1, 0),
              "hook blocks");
    check(uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&Cpu::on_interrupt), this, 1, 0),
          "hook interrupts");
    // Stores into the program's own block need no look; every other one is
    // a service or a fault. The hook sees each store whole, as the program
    // made it, also in the low page, whose device callbacks get an
    // unaligned store byte by byte. A hook range holds a store's first
    // byte, so the second range starts early enough to see the widest
    // store Unicorn reports whole, an 8-byte x87 or MMX one, run over the
    // block's end.
    check(uc_hook_add(uc_, &hook, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&Cpu::on_write), this, 0,
                      program_.psp_linear() - 1),
          "hook writes below the program");
    check(uc_hook_add(uc_, &hook, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&Cpu::on_write), this,
                      program_.block_end_linear() - (WIDEST_STORE - 1), MEMORY_BYTES - 1),
          "hook writes above the program");
}

template <typename Work>
void Cpu::guarded(Work work)
{
    if (stopped())
        return;
    try {
        work();
    } catch (const std::exception& error) {
        fault(std::string("pcsim could not go on: ") + error.what());
    }
}

uint16_t Cpu::get(uc_x86_reg reg) const
{
    uint16_t value = 0;
    check(uc_reg_read(uc_, reg, &value), "read register");
    return value;
}

void Cpu::set(uc_x86_reg reg, uint16_t value)
{
    check(uc_reg_write(uc_, reg, &value), "write register");
}

void Cpu::set_low_byte(uc_x86_reg reg, uint8_t value)
{
    set(reg, uint16_t((get(reg) & 0xFF00) | value));
}

uint32_t Cpu::get32(uc_x86_reg reg) const
{
    uint32_t value = 0;
    check(uc_reg_read(uc_, reg, &value), "read register");
    return value;
}

void Cpu::set32(uc_x86_reg reg, uint32_t value)
{
    check(uc_reg_write(uc_, reg, &value), "write register");
}

void Cpu::set_carry(bool carry)
{
    uint32_t flags = 0;
    check(uc_reg_read(uc_, UC_X86_REG_EFLAGS, &flags), "read flags");
    flags = carry ? flags | 1u : flags & ~1u;
    check(uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags), "write flags");
}

std::string Cpu::current_address() const
{
    const uint16_t cs = get(UC_X86_REG_CS);
    return hex(cs, 4) + ":" + hex(uint16_t(current_linear_ - uint64_t(cs) * 16), 4);
}

void Cpu::fault(const std::string& what)
{
    if (stopped())
        return;
    fault_ = what + ", at CS:IP " + current_address();
    pc().faults.push_back(*fault_);
    faults_seen_ = pc().faults.size();
    uc_emu_stop(uc_);
}

void Cpu::stop_after_terminate()
{
    terminated_ = true;
    uc_emu_stop(uc_);
}

void Cpu::after_service()
{
    if (pc().faults.size() > faults_seen_) {
        const std::string what = pc().faults.back();
        pc().faults.pop_back();
        fault(what);
        return;
    }
    show_video_state();
}

void Cpu::show_video_state()
{
    const sim::Machine& machine = pc().machine;
    low_page_[sim::BIOS_CURRENT_MODE] = machine.mode;
    low_page_[sim::BIOS_ROWS_MINUS_ONE] = machine.rows_minus_one;
    low_page_[sim::BIOS_COLUMNS] = machine.columns; // its word's high byte stays 0 from the lay-out
    uint8_t& control = low_page_[sim::BIOS_VIDEO_CONTROL];
    control = uint8_t((control & ~sim::MODE_NO_CLEAR) | (machine.no_clear ? sim::MODE_NO_CLEAR : 0));
}

void Cpu::on_instruction(uc_engine* uc, uint64_t address, uint32_t, void* self)
{
    Cpu& cpu = *static_cast<Cpu*>(self);
    if (cpu.stopped()) {
        uc_emu_stop(uc);
        return;
    }
    cpu.current_linear_ = address;
    if (cpu.instructions_ == cpu.instruction_limit_) {
        cpu.fault("runaway: still running after " + std::to_string(cpu.instruction_limit_) + " instructions");
        return;
    }
    ++cpu.instructions_;
}

void Cpu::on_block(uc_engine* uc, uint64_t address, uint32_t, void* self)
{
    Cpu& cpu = *static_cast<Cpu*>(self);
    if (cpu.stopped()) {
        uc_emu_stop(uc);
        return;
    }
    cpu.current_linear_ = address;
    uc_tb block{};
    if (uc_ctl_request_cache(uc, address, &block) != UC_ERR_OK) {
        cpu.fault("pcsim could not go on: Unicorn found no translation of the block it runs");
        return;
    }
    // A block ends at every interrupt and jump, so a program that ends
    // within the limit never enters a block that would cross it, and one
    // that does not, does. The count stops at the block's start.
    if (cpu.instructions_ + block.icount > cpu.instruction_limit_) {
        cpu.fault("runaway: still running after " + std::to_string(cpu.instructions_) + " instructions");
        return;
    }
    cpu.instructions_ += block.icount;
}

void Cpu::on_interrupt(uc_engine*, uint32_t number, void* self)
{
    Cpu& cpu = *static_cast<Cpu*>(self);
    cpu.guarded([&] {
        const uint16_t ax_at_call = cpu.get(UC_X86_REG_AX);
        if (number == 0x20) {
            terminate_interrupt(cpu);
        } else if (const ServiceContract* service = contract_of(uint8_t(number), ax_at_call)) {
            service->handler(cpu);
        } else if (answers_interrupt(uint8_t(number))) {
            cpu.pc().unsupported("INT " + hex(number, 2) + "h AX=" + hex(ax_at_call, 4) + "h");
        } else {
            cpu.pc().unsupported("INT " + hex(number, 2) + "h");
        }
        if (cpu.service_registers_ == ServiceRegisters::scrambled && !cpu.stopped())
            scramble_after_service(cpu, cpu.scrambler_, uint8_t(number), ax_at_call);
        cpu.after_service();
    });
}

void Cpu::judge_store(uint64_t address, unsigned size, uint64_t value)
{
    const uint64_t end = address + size;
    const sim::Machine& machine = pc().machine;
    if (machine.lead_table_kind == sim::LeadTableKind::present) {
        const uint64_t first = machine.lead_table_linear() + sim::LEAD_TABLE_FIRST_WRITABLE;
        const uint64_t last = first + sim::LEAD_TABLE_WRITABLE_BYTES;
        if (address < last && end > first) {
            // DOS's table takes 16-bit stores, the way the programs write it.
            if (size == 2 && address >= first && end <= last) {
                pc().write_table_word(uint32_t(address), uint16_t(value));
                after_service();
                return;
            }
            fault("a " + std::to_string(size) + "-byte store at linear " + hex(address, 5) +
                  "h into the lead-byte table; it takes word stores within its bytes -2 to +3");
            return;
        }
    }
    if (address == sim::BIOS_CURRENT_MODE && size == 1) {
        pc().write_mode_byte(uint8_t(value));
        after_service();
        return;
    }
    fault("write of " + std::to_string(size) + (size == 1 ? " byte" : " bytes") + " at linear " + hex(address, 5) +
          "h, outside the program's memory (" + hex(program_.psp_linear(), 5) + "h-" +
          hex(program_.block_end_linear() - 1, 5) + "h) and the bytes DOS lets it write");
}

void Cpu::on_write(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t value, void* self)
{
    Cpu& cpu = *static_cast<Cpu*>(self);
    cpu.guarded([&] {
        if (address >= cpu.program_.psp_linear() && address + uint64_t(size) <= cpu.program_.block_end_linear())
            return;
        cpu.judge_store(address, unsigned(size), uint64_t(value));
    });
}

uint64_t Cpu::on_low_page_read(uc_engine*, uint64_t offset, unsigned size, void* self)
{
    Cpu& cpu = *static_cast<Cpu*>(self);
    uint64_t value = 0;
    cpu.guarded([&] {
        // A read of the rows byte is a call of its own; it changes nothing.
        if (offset <= sim::BIOS_ROWS_MINUS_ONE && offset + size > sim::BIOS_ROWS_MINUS_ONE)
            cpu.pc().read_rows_minus_one();
    });
    for (unsigned byte = 0; byte < size && offset + byte < LOW_PAGE_BYTES; ++byte)
        value |= uint64_t(cpu.low_page_[offset + byte]) << (8 * byte);
    return value;
}

void Cpu::on_low_page_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* self)
{
    Cpu& cpu = *static_cast<Cpu*>(self);
    // on_write has judged the store; a refused one ended the run.
    cpu.guarded([&] {
        // A device page keeps nothing by itself.
        for (unsigned byte = 0; byte < size && offset + byte < LOW_PAGE_BYTES; ++byte)
            cpu.low_page_[offset + byte] = uint8_t(value >> (8 * byte));
        cpu.show_video_state();
    });
}

DosRun Cpu::run(sim::SimulatedPc& pc)
{
    pc_ = &pc;
    instructions_ = 0;
    current_linear_ = 0;
    faults_seen_ = pc.faults.size();
    terminated_ = false;
    fault_.reset();
    scrambler_.restart();
    check(uc_context_restore(uc_, start_context_), "restore the CPU");
    lay_out_memory();
    laid_out_ = true;
    set_start_registers();
    const uint64_t start = uint64_t(program_.cs) * 16 + program_.ip;
    const uc_err error = uc_emu_start(uc_, start, NEVER_REACHED, 0, 0);
    if (!stopped()) {
        if (error == UC_ERR_INSN_INVALID)
            fault("an instruction the CPU does not know");
        else if (error != UC_ERR_OK)
            fault(std::string("the CPU stopped: ") + uc_strerror(error));
        else
            fault("the program stopped without terminating through INT 21h AH=4Ch");
    }
    return DosRun{instructions_, fault_};
}

} // namespace pcsim
