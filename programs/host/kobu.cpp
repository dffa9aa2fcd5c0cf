// kobu: the mini build on the host, running on the default simulated DOS/V PC.
#include "programs/host/host_main.h"

int main(int argc, char** argv)
{
    return host_main(host::Program::kobu, argc, argv);
}
