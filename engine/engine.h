// The engine's entry and its operations.
//
// A deliverable calls run_program once with its profile; the operations
// below are the steps of a run, declared here so that tests can drive them.
#pragma once

#include <stdint.h>

#include "engine/messages.h"

// A whole run, from the command tail to terminate.
void run_program(const BuildProfile& profile);

// The profile of the run, which run_program stores. Each program defines
// it: a DOS program initialised to its one profile, which the store then
// leaves as it is, so that the compiler takes the catalogue as a constant
// and every text's address becomes an immediate; the host runner, which
// runs both profiles, with none.
extern const BuildProfile* active_profile;

// Start-up and dispatch.
void capture_command_line(const uint8_t* tail);
uint8_t locate_lead_byte_table();
uint8_t dispatch_command();
uint8_t hex_digit_value(uint8_t character);

// Output.
void print_role(MessageRole role);
void print_hex_byte(uint8_t value);
void print_mode_line();

// System probes.
void probe_dos_version();
void probe_nls_support();

// Environment switch.
uint8_t switch_to_japanese(uint8_t target);
void prepare_japanese();
uint8_t switch_to_us();
void set_mode_with_banner(uint8_t mode);

// Video modes.
uint8_t set_real_mode(uint8_t first_digit);
uint8_t set_virtual_mode();

// Status reports.
uint8_t report_environment();
uint8_t report_mode();
uint8_t report_code_page();
uint8_t report_line_count();
uint16_t to_decimal_digits(uint8_t count);
