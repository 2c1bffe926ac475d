/*
 * Builds a bank image in memory in two passes over the payloads: one for the offset table, one for
 * the bytes, in the same order.
 */
#include "Platform/FMOD/SoundBank.h"

namespace
{
void PutBankWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
} // namespace

namespace FMOD
{
std::vector<uint8_t> WriteSoundBank(const std::vector<std::vector<uint8_t>>& payloads)
{
    std::vector<uint8_t> out = {'K', 'S', 'B', 'K'};
    PutBankWord(out, kSoundBankVersion);
    PutBankWord(out, static_cast<uint32_t>(payloads.size()));
    // Header of 12 bytes plus 8 per entry: with two payloads the first starts at 28; if it is 10
    // bytes long, the second starts at 38.
    uint32_t offset = static_cast<uint32_t>(12 + 8 * payloads.size());
    for (const std::vector<uint8_t>& payload : payloads)
    {
        PutBankWord(out, offset);
        PutBankWord(out, static_cast<uint32_t>(payload.size()));
        offset += static_cast<uint32_t>(payload.size());
    }
    for (const std::vector<uint8_t>& payload : payloads)
        out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
} // namespace FMOD
