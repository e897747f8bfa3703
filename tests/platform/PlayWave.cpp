// Plays a WAVE file through the machine's sound output, as the picker does.
//   play_wave FILE
#include "platform/Sound.h"

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ccp::CreateSystemSound()->PlayWave(bytes);
    return 0;
}
