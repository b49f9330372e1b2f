// export_main.cpp: snapgrab-export's entry point.
#include <span>

#include "app/console.h"
#include "app/export_driver.h"

int main(int argc, char** argv) {
  snapgrab::prepare_console();
  return snapgrab::run_snapgrab_export(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
