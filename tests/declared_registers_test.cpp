// The registers each DOS wrapper declares to the compiler, held to the
// service contracts pcsim answers by (tools/pcsim/service_contracts.cpp).
//
// The wrappers (platform/dos/dos_services.cpp, video_bios.cpp) are read as
// the DOS build's compiler preprocesses them, macros expanded and comments
// kept, once as shipped and once as the comparison build that trusts the
// services (DOS_TRUSTING_SERVICE_REGISTERS). Each asm statement that
// raises an interrupt, or calls a helper that does, is found under the
// comment that names its service ("INT 21h AX=3000h"). As shipped, it must
// name every general register but ESP as an output or a clobber, or save
// it around the interrupt (PUSHAD/POPAD, PUSH/POP), since no service
// promises the upper halves; trusting the services, it must still name
// every register the service answers in. A register dropped from a
// statement changes nothing that a run can see at -O0, where the compiler
// reads no register back across the statement; only this check sees it.
#include "tools/pcsim/service_contracts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const REGISTERS[] = {"eax", "ebx", "ecx", "edx", "esi", "edi", "ebp"};

std::string preprocessed(const std::string& source, bool trusting)
{
    std::string command = std::string(DOS_COMPILER) + " -E -C -P -x c++ -std=c++20 -m16 -ffreestanding"
                          " -DTAZU_DOS_BUILD -I " PROJECT_SOURCE_DIR " " + (trusting ? "-DDOS_TRUSTING_SERVICE_REGISTERS " : "") +
                          PROJECT_SOURCE_DIR "/" + source + " 2>&1";
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << text;
    return text;
}

// The bytes of the C string literals in `code`, joined, as the assembler gets them.
std::string literals(const std::string& code)
{
    std::string joined;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            i = code.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (code[i] != '"')
            continue;
        for (++i; i < code.size() && code[i] != '"'; ++i) {
            if (code[i] == '\\' && i + 1 < code.size()) {
                ++i;
                joined += code[i] == 'n' ? '\n' : code[i] == 't' ? '\t' : code[i];
            } else {
                joined += code[i];
            }
        }
    }
    return joined;
}

// `asm` and its parts: the template, the outputs, the inputs, the clobbers.
struct AsmStatement {
    size_t at;                   // offset in the preprocessed text
    std::string service_comment; // the nearest comment before it naming a service
    std::string code;            // the template
    std::vector<std::string> sections;
};

// Splits the text inside asm( ... ) at the colons outside strings and parentheses.
std::vector<std::string> split_sections(const std::string& inside)
{
    std::vector<std::string> parts(1);
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        if (in_string) {
            if (c == '\\')
                parts.back() += inside[i++];
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ':' && depth == 0) {
            parts.emplace_back();
            continue;
        }
        if (i < inside.size())
            parts.back() += inside[i];
    }
    return parts;
}

std::vector<AsmStatement> asm_statements(const std::string& text)
{
    static const std::regex SERVICE(R"(//[^\n]*\bINT [0-9A-F]{2}h A[XH]=[0-9A-F]+h)");
    std::vector<AsmStatement> statements;
    static const std::regex ASM(R"(\basm\s*(volatile\s*)?\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), ASM); it != std::sregex_iterator(); ++it) {
        const size_t line_start = text.rfind('\n', size_t(it->position())) + 1;
        if (text.substr(line_start, size_t(it->position()) - line_start).find("//") != std::string::npos)
            continue; // a comment's word
        const size_t open = size_t(it->position() + it->length());
        int depth = 1;
        bool in_string = false;
        size_t end = open;
        std::string inside; // without its comments
        for (; end < text.size() && depth > 0; ++end) {
            const char c = text[end];
            if (!in_string && c == '/' && text.compare(end, 2, "//") == 0) {
                end = text.find('\n', end);
                continue;
            }
            inside += c;
            if (in_string) {
                if (c == '\\' && end + 1 < text.size())
                    inside += text[++end];
                else if (c == '"')
                    in_string = false;
            } else if (c == '"') {
                in_string = true;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            }
        }
        inside.pop_back(); // the closing parenthesis
        AsmStatement statement{size_t(it->position()), "", "", split_sections(inside)};
        statement.code = literals(statement.sections[0]);
        if (statement.sections.size() > 1) { // an extended asm statement: %% is one %
            for (size_t at; (at = statement.code.find("%%")) != std::string::npos;)
                statement.code.erase(at, 1);
        }
        const std::string before = text.substr(0, statement.at);
        for (auto comment = std::sregex_iterator(before.begin(), before.end(), SERVICE);
             comment != std::sregex_iterator(); ++comment)
            statement.service_comment = comment->str();
        statements.push_back(statement);
    }
    return statements;
}

// The 32-bit name of a register named by a clobber or a constraint letter.
std::string register_of_letter(char letter)
{
    switch (letter) {
    case 'a': return "eax";
    case 'b': return "ebx";
    case 'c': return "ecx";
    case 'd': return "edx";
    case 'S': return "esi";
    case 'D': return "edi";
    default: return "";
    }
}

// What a statement tells the compiler it changes: its outputs' fixed
// registers and its clobbers.
std::set<std::string> declared(const AsmStatement& statement)
{
    std::set<std::string> registers;
    if (statement.sections.size() > 1) {
        static const std::regex OUTPUT(R"re("[=+&]*([a-zA-Z])"\s*\()re");
        const std::string& outputs = statement.sections[1];
        for (auto it = std::sregex_iterator(outputs.begin(), outputs.end(), OUTPUT); it != std::sregex_iterator(); ++it) {
            const std::string name = register_of_letter(it->str(1)[0]);
            if (!name.empty())
                registers.insert(name);
        }
    }
    if (statement.sections.size() > 3) {
        static const std::regex CLOBBER(R"re("e?(ax|bx|cx|dx|si|di|bp)")re");
        const std::string& clobbers = statement.sections[3];
        for (auto it = std::sregex_iterator(clobbers.begin(), clobbers.end(), CLOBBER); it != std::sregex_iterator(); ++it)
            registers.insert("e" + it->str(1));
    }
    return registers;
}

// The registers `code` puts back before it ends: every one after PUSHAD
// ... POPAD around the interrupt, or those pushed and popped around it.
std::set<std::string> saved(const std::string& code)
{
    std::set<std::string> registers;
    const size_t interrupt = code.find("int $");
    if (interrupt == std::string::npos)
        return registers;
    const std::string before = code.substr(0, interrupt);
    const std::string after = code.substr(interrupt);
    if (before.find("pushal") != std::string::npos && after.find("popal") != std::string::npos)
        registers.insert(std::begin(REGISTERS), std::end(REGISTERS));
    static const std::regex PUSH(R"(push[lw]?\s+%e?(ax|bx|cx|dx|si|di|bp)\b)");
    for (auto it = std::sregex_iterator(before.begin(), before.end(), PUSH); it != std::sregex_iterator(); ++it) {
        if (std::regex_search(after, std::regex("pop[lw]?\\s+%e?" + it->str(1) + "\\b")))
            registers.insert("e" + it->str(1));
    }
    return registers;
}

// The code of the helper `label` among the file-scope asm blocks, up to its ret.
std::string helper_code(const std::vector<AsmStatement>& statements, const std::string& label)
{
    for (const AsmStatement& statement : statements) {
        const size_t start = statement.code.find(label + ":\n");
        if (start == std::string::npos)
            continue;
        // A helper may jump into the code of the one before it: follow
        // the text on to the ret that ends the block.
        std::string code = statement.code.substr(start);
        std::smatch jump;
        if (std::regex_search(code, jump, std::regex(R"(jmp\s+(\.L\w+))")) &&
            code.find("int $") > size_t(jump.position())) {
            const size_t target = statement.code.find(jump.str(1) + ":");
            if (target != std::string::npos)
                code = code.substr(0, size_t(jump.position())) + statement.code.substr(target);
        }
        return code.substr(0, code.find("ret\n") + 4);
    }
    return "";
}

struct Wrapper {
    std::string where;          // the service's comment, for messages
    uint8_t interrupt;
    uint16_t ax;
    std::set<std::string> changes; // declared
    std::set<std::string> keeps;   // saved around the interrupt
};

// Every wrapper of one source: the statements that raise an interrupt
// themselves or call a helper that does, and return.
std::vector<Wrapper> wrappers(const std::string& source, bool trusting)
{
    const std::string text = preprocessed(source, trusting);
    const std::vector<AsmStatement> statements = asm_statements(text);
    std::vector<Wrapper> found;
    static const std::regex SERVICE(R"(INT ([0-9A-F]{2})h A([XH])=([0-9A-F]+)h)");
    static const std::regex CALL(R"(call\s+(\w+))");
    for (const AsmStatement& statement : statements) {
        if (statement.sections.size() < 2)
            continue; // a file-scope block: the helpers, checked through their callers
        std::string code = statement.code;
        std::smatch call;
        std::set<std::string> keeps;
        if (std::regex_search(code, call, CALL)) {
            const std::string helper = helper_code(statements, call.str(1));
            EXPECT_NE(helper.find("int $"), std::string::npos) << source << ": the helper " << call.str(1);
            keeps = saved(helper);
            code = helper;
        } else {
            keeps = saved(code);
        }
        if (code.find("int $") == std::string::npos)
            continue;
        if (code.find("$0x4C, %ah") != std::string::npos)
            continue; // INT 21h AH=4Ch never returns
        std::smatch service;
        EXPECT_TRUE(std::regex_search(statement.service_comment, service, SERVICE))
            << source << ": an interrupt with no comment naming its service:\n" << code;
        if (service.empty())
            continue;
        uint16_t ax = uint16_t(std::stoul(service.str(3), nullptr, 16));
        if (service.str(2) == "H")
            ax = uint16_t(ax << 8);
        // A template that loads AH itself names the service it raises.
        std::smatch loads_ah;
        if (std::regex_search(code, loads_ah, std::regex(R"(movb \$0x([0-9A-Fa-f]{2}), %ah)")))
            ax = uint16_t(std::stoul(loads_ah.str(1), nullptr, 16) << 8);
        std::smatch interrupt;
        std::regex_search(code, interrupt, std::regex(R"(int \$0x([0-9A-Fa-f]{2}))"));
        found.push_back(Wrapper{source + ": " + statement.service_comment,
                                uint8_t(std::stoul(interrupt.str(1), nullptr, 16)), ax, declared(statement), keeps});
    }
    return found;
}

std::string names(const std::set<std::string>& registers)
{
    std::string text;
    for (const std::string& reg : registers)
        text += (text.empty() ? "" : " ") + reg;
    return text;
}

class DeclaredRegisters : public testing::TestWithParam<const char*> {};

TEST_P(DeclaredRegisters, EveryRegisterButEspAsShipped)
{
    const std::vector<Wrapper> found = wrappers(GetParam(), false);
    ASSERT_FALSE(found.empty()) << GetParam();
    for (const Wrapper& wrapper : found) {
        const pcsim::ServiceContract* contract = pcsim::contract_of(wrapper.interrupt, wrapper.ax);
        EXPECT_NE(contract, nullptr) << wrapper.where << ": a service pcsim has no contract for";
        for (const char* reg : REGISTERS) {
            EXPECT_TRUE(wrapper.changes.count(reg) != 0 || wrapper.keeps.count(reg) != 0)
                << wrapper.where << ": " << reg << " is neither an output, a clobber nor saved (declared: "
                << names(wrapper.changes) << "; saved: " << names(wrapper.keeps) << ")";
        }
    }
}

TEST_P(DeclaredRegisters, TheAnswersWhenTrustingTheServices)
{
    const std::vector<Wrapper> found = wrappers(GetParam(), true);
    ASSERT_FALSE(found.empty()) << GetParam();
    for (const Wrapper& wrapper : found) {
        const pcsim::ServiceContract* contract = pcsim::contract_of(wrapper.interrupt, wrapper.ax);
        ASSERT_NE(contract, nullptr) << wrapper.where;
        const std::string answers = " " + pcsim::register_names(contract->answers) + " ";
        for (const char* reg : REGISTERS) {
            std::string name = std::string(reg).substr(1); // "eax": AX
            for (char& c : name)
                c = char(c - 'a' + 'A');
            if (answers.find(" " + name + " ") != std::string::npos) {
                EXPECT_TRUE(wrapper.changes.count(reg) != 0 || wrapper.keeps.count(reg) != 0)
                    << wrapper.where << ": " << contract->name << " answers in " << reg
                    << ", which the statement does not name (declared: " << names(wrapper.changes) << ")";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Wrappers, DeclaredRegisters,
                         testing::Values("platform/dos/dos_services.cpp", "platform/dos/video_bios.cpp"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("video") != std::string::npos ? "video_bios"
                                                                                                : "dos_services";
                         });

// Every service the wrappers raise is found, so that none escapes the
// checks above unseen.
TEST(DeclaredRegisters, EveryWrappedServiceIsFound)
{
    std::set<std::string> services;
    for (const char* source : {"platform/dos/dos_services.cpp", "platform/dos/video_bios.cpp"}) {
        for (const Wrapper& wrapper : wrappers(source, false)) {
            char name[16];
            std::snprintf(name, sizeof name, "%02X/%04X", wrapper.interrupt, wrapper.ax);
            services.insert(name);
        }
    }
    EXPECT_EQ(names(services), "10/0000 10/0F00 10/1D02 10/4F02 21/0200 21/0900 21/3000 21/4412 21/6300 21/6601 "
                               "21/6602 2F/1400");
}

} // namespace
