#include <cstdio>
int main() {
  std::puts("sunpole: the dialogue is not built yet");
  return 0;
}
