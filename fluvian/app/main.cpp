// Placeholder entry until the windows are built.
#include <cstdio>

int main() {
  std::puts("Fluvian: the main window is not built yet; only the headless libraries and their tests are.");
  return 0;
}
