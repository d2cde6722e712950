#include "loader/loader.h"

int main(int argc, char** argv) {
    return telvo::loader::runLoader(argc, argv);
}
