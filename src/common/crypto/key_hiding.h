// The key-hiding scheme: key material is stored as 3-byte items (operand, selector, operand),
// each decoding to one byte, read back by five readers. The constants in key_hiding.cpp are
// part of the stored format of the secure store: changing any of them makes stored items
// decode to other bytes.
#pragma once

#include <halvexa/crypto.h>

namespace hx::keyhide {

constexpr int kReaders = 5;
constexpr int kSelectors = 10;

// The byte an item decodes to; the selector must be 1..10.
uint8_t Decode(uint8_t selector, uint8_t a, uint8_t b);

// The slot of the reader table to call k-th (k = 0..4) for a variant (1..5), so that the joined
// outputs come out in the stored order.
int CallSlot(uint32_t variant, int k);

// Rebuilds the hidden bytes of count items through the reader table: calls the readers in the
// variant's order and joins their outputs into out (room for count bytes).
HxResult Rebuild(const CryptoKeyReaderTable& table, const uint8_t* items, uint32_t count, uint8_t* out,
                 uint32_t* outCount);

// Hides count bytes in count items (3 x count bytes) so that Rebuild gives them back; random
// supplies the operands and selectors (3 x count bytes, e.g. from the noise operation). Encoded
// items keep both operands below 160, like noise items.
void Hide(const uint8_t* bytes, uint32_t count, const uint8_t* random, uint8_t* items);

}  // namespace hx::keyhide
