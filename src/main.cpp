/*
 * Hands the command line to ot::runApp and returns its result.
 */
#include "app/App.hpp"

int main(int argc, char** argv) { return ot::runApp(argc, argv); }
