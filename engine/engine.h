// The engine's entry and its operations.
//
// A deliverable calls run_program once with its profile; the operations
// below are the steps of a run, declared here so that tests can drive them.
#pragma once

#include <stdint.h>

#include "engine/messages.h"

// On the DOS build's helpers that take a byte: fastcall passes it in CL
// as it is, where -mregparm's convention widens it to EAX at every call.
// Safe, as every definition and every call sees this one declaration.
#if defined(TAZU_DOS_BUILD)
#define BYTE_ARGUMENT [[gnu::fastcall]]
#else
#define BYTE_ARGUMENT
#endif

// A whole run, from the command tail to terminate.
void run_program(const BuildProfile& profile);

// The profile contract. The engine is compiled once and knows no profile;
// a program gives it one in two ways:
// - active_profile, which run_program stores, for the grammar (separators,
//   help letters, switch commands). A DOS program initialises it to its
//   one profile, which the store leaves as it is; the host runner, which
//   runs both profiles, to none.
// - print_role<role>(), which the engine calls for every text it prints
//   (the role is always a constant) and each program defines, for every
//   role (engine/role_printers.h): a DOS program from its profile as a
//   constant, so that each text's address is an immediate of the call at
//   every optimisation level (programs/dos/dos_program.h); the host runner
//   through active_profile.
// The catalogue is constant; nothing of a profile is written.
extern const BuildProfile* active_profile;
template <MessageRole role> void print_role();
// The banner, then the text of `role`: what print_role<MSG_BANNER>() and
// print_role<role>() print, in one call where a program has a shorter way.
template <MessageRole role> void print_banner_then();

// Start-up and dispatch.
void capture_command_line(const uint8_t* tail);
uint8_t locate_lead_byte_table();
uint8_t dispatch_command();
BYTE_ARGUMENT uint8_t hex_digit_value(uint8_t character);

// Output.
BYTE_ARGUMENT void print_hex_byte(uint8_t value);
void print_mode_line();

// System probes.
void probe_dos_version();
void probe_nls_support();

// Environment switch.
BYTE_ARGUMENT uint8_t switch_to_japanese(uint8_t target);
void prepare_japanese();
uint8_t switch_to_us();

// Video modes.
BYTE_ARGUMENT uint8_t set_real_mode(uint8_t first_digit);
// Reads on behind the real mode; returns the code that ends the run, the
// real mode's own when nothing but blanks follows.
uint8_t set_virtual_mode(uint8_t real_mode_code);

// Status reports.
uint8_t report_environment();
uint8_t report_mode();
uint8_t report_code_page();
uint8_t report_line_count();
BYTE_ARGUMENT uint16_t to_decimal_digits(uint8_t count);
