// yolkara-school: the school service and its admin command line.
#include <iostream>
#include <string>
#include <vector>

#include "school/admin/Admin.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return school::RunAdmin(args, std::cout, std::cerr);
}
