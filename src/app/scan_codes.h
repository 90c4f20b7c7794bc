#pragma once

// Set-1 scan codes of the physical keys the player binds, named after the key's label on a US
// layout. A key is bound by its position, so on another layout the same physical key keeps the
// command (on a French AZERTY keyboard the key labelled W sits where the US Z is).
namespace kestrel::scan {

// The top row: 1 to 9, 0, minus and equals.
inline constexpr int k1 = 0x02;
inline constexpr int k9 = 0x0A;
inline constexpr int k0 = 0x0B;
inline constexpr int kMinus = 0x0C;
inline constexpr int kEquals = 0x0D;

inline constexpr int kQ = 0x10;
inline constexpr int kE = 0x12;
inline constexpr int kR = 0x13;
inline constexpr int kU = 0x16;
inline constexpr int kP = 0x19;
inline constexpr int kLeftBracket = 0x1A;
inline constexpr int kRightBracket = 0x1B;
inline constexpr int kA = 0x1E;
inline constexpr int kH = 0x23;
inline constexpr int kJ = 0x24;
inline constexpr int kZ = 0x2C;
inline constexpr int kX = 0x2D;
inline constexpr int kC = 0x2E;
inline constexpr int kV = 0x2F;
inline constexpr int kB = 0x30;
inline constexpr int kM = 0x32;
inline constexpr int kComma = 0x33;
inline constexpr int kPeriod = 0x34;

// The digit keys 1 to 9 follow one another on the top row.
constexpr int Digit(int digit) { return digit == 0 ? k0 : k1 + digit - 1; }

}  // namespace kestrel::scan
