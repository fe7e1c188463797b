// dapur-drive: plays the game headless, one command per line on standard
// input, one answer per line on standard output. The same engine and artwork
// as the window, on a virtual clock that starts at 0.
#include <iostream>
#include <string>

#include "artwork/built_in.h"
#include "tools/drive/driver.h"

int main() {
  std::ios::sync_with_stdio(false);
  try {
    shell::Library library = artwork::load_built_in();
    drive::Driver driver(library);
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!driver.run(line, std::cout)) break;
      std::cout.flush();
    }
    std::cout.flush();
    return driver.exit_code().value_or(0);
  } catch (const std::exception& e) {
    std::cerr << "dapur-drive: " << e.what() << "\n";
    return 1;
  }
}
