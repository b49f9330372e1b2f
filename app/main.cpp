// main.cpp: snapgrab's entry point.
#include <span>

#include "app/console.h"
#include "app/run_driver.h"

int main(int argc, char** argv) {
  snapgrab::prepare_console();
  return snapgrab::run_snapgrab(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
