#include "Grammar.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

std::string joined(const Pieces& pieces)
{
    std::string input;
    for (const std::string& piece : pieces) {
        input += piece;
    }
    return input;
}

namespace {

// The same for every build of the suite, unlike std::hash: FNV-1a.
std::uint64_t hashOf(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037U;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211U;
    }
    return hash;
}

} // namespace

Grammar::Grammar(std::uint64_t seed, std::string program)
    : program_(std::move(program)), random_(seed ^ hashOf(program_))
{}

Generated Grammar::dialogue()
{
    const std::string& program = program_;
    pieces_.clear();
    dialogue_ = {};
    // Inputs built for a seam of the readers end as they were built.
    bool seam = false;
    if (program == "exprcalc") {
        const std::size_t kind = below(100);
        add(kind < 20   ? bytes(1 + below(24))
            : kind < 45 ? smallestOperand()
            : kind < 55 ? minusOneDivisor()
                        : expression());
        if (chance(30)) {
            add(expression());
        }
    } else if (program == "posavg" || program == "posproduct") {
        const std::string endValue = program == "posavg" ? pick({"-99", "-099", "-0000099", "-99.", "-099x"})
                                                         : pick({"0", "-0", "000", "+0", "0x"});
        seam = chance(36);
        if (seam) {
            longList(program, endValue, pick({"x", "-", "+-1", "2147483648", "-2147483649"}));
        }
        // Entries that read, so that the list goes on to its end value; then maybe one that may fail.
        for (std::size_t n = seam ? 0 : chance(10) ? below(300) : below(30); n > 0; --n) {
            add(chance(3) ? endValue : listedWhole());
        }
        if (!seam) {
            if (chance(40)) {
                add(failingWhole());
            }
            if (chance(80)) {
                add(endValue);
            }
            if (chance(30)) {
                add(whole());
            }
        }
    } else if (program == "bookavg") {
        const std::size_t kind = below(100);
        seam = kind < 52;
        if (kind < 24) {
            longList(program, pick({"-99", "-99.0", "-9.9e1", "-98.999999", "-99.00000001", "-0099"}),
                     pick({"x", "-", ".", "1e309", "-e5"}));
        } else if (kind < 40) {
            // A numeral of more digits than are kept; alone where the average shows how it was rounded.
            dialogue_.farExponent = kind >= 32;
            if (dialogue_.farExponent && chance(50)) {
                add(shopPrice());
            }
            addApart(dialogue_.farExponent ? farExponentNumeral() : tieNumeral(program));
            add("-99");
        } else if (kind < 46) {
            addApart(wideNumeral());
            for (std::size_t n = below(3); n > 0; --n) {
                add(shopPrice());
            }
            add("-99");
        } else if (kind < 52) {
            afterDroppedDigits();
            add("-99");
        } else {
            prices();
        }
    } else if (program == "signavg" || program == "signcount" || program == "evencount") {
        const std::size_t count = program == "evencount" ? 50 : 20;
        for (std::size_t n = count - 5 + below(10); n > 0; --n) {
            add(chance(70) ? listedWhole() : whole());
        }
    } else if (program == "primecheck" || program == "topdivisor" || program == "fibline") {
        if (chance(50)) {
            add(failingWhole());
        } else if (chance(40)) {
            // The squares of primes have no divisor below their square root; fibline's terms
            // outgrow 32 bits from N = 44 on.
            add(program == "fibline" ? std::to_string(below(60)) : primeSquare());
        } else {
            add(chance(50) && program != "fibline" ? std::to_string(1 + below(2147483647)) : whole());
        }
        if (chance(20)) {
            add(whole());
        }
    } else if (program == "sixthpower") {
        const std::size_t kind = below(20);
        std::string number = kind < 6    ? onSixthPowerBoundary()
                             : kind < 9  ? edgePrice(Edge::DanglingExponent)
                             : kind < 12 ? edgePrice(Edge::BeyondSingle)
                             : kind < 14 ? edgePrice(Edge::BeyondDouble)
                             : kind < 17 ? wideNumeral()
                                         : price();
        const std::size_t delivery = below(100);
        seam = delivery < 55;
        if (delivery < 18) {
            dialogue_.farExponent = delivery >= 9;
            add(dialogue_.farExponent ? farExponentNumeral() : tieNumeral(program));
        } else if (delivery < 55 && number.size() >= 2) {
            // The number split across a block boundary, or across two writes of a pipe.
            const std::size_t at = 1 + below(number.size() - 1);
            if (delivery < 37) {
                acrossBlock(number, at);
            } else {
                add(number);
                pauseAt(at);
            }
        } else {
            seam = false;
            add(number);
        }
        if (chance(20)) {
            add(price());
        }
    } else if (program == "charkind") {
        const std::size_t kind = below(100);
        seam = kind < 30;
        if (seam) {
            // Characters on both sides of a block boundary, or of two writes of a pipe.
            std::string run;
            while (run.size() < 2) {
                for (const char c : bytes(2 + below(8))) {
                    if (std::string_view(" \t\n\v\f\r\x1a").find(c) == std::string_view::npos) {
                        run += c;
                    }
                }
            }
            const std::size_t at = 1 + below(run.size() - 1);
            if (kind < 15) {
                acrossBlock(run, at);
            } else {
                pieces_.push_back(bytes(below(20)));
                pieces_.push_back(run);
                pauseAt(pieces_[0].size() + at);
            }
        }
        for (std::size_t n = below(40); n > 0; --n) {
            pieces_.push_back(bytes(1 + below(8)));
        }
    }
    if (!seam) {
        endEarly();
    }
    dialogue_.pieces = std::move(pieces_);
    return dialogue_;
}

// Separators that never run two entries into one.
std::string Grammar::wordSeparator()
{
    return pick({" ", "\n", "\t", "\r\n", "  "});
}

// An entry of a long list that reads and is not its end value.
std::string Grammar::listEntry(const std::string& program)
{
    if (program == "bookavg") {
        return shopPrice();
    }
    auto value = static_cast<std::int64_t>(below(2001)) - 1000;
    if (value == (program == "posavg" ? -99 : 0)) {
        value = 99;
    }
    const std::string digits = std::to_string(value < 0 ? -value : value);
    const std::string sign = value < 0 ? "-" : chance(10) ? "+" : "";
    return sign + (chance(10) ? std::string(1 + below(3), '0') : "") + digits;
}

// An entry that reads, and where it is split: after its sign, inside its digits, at its decimal point
// or at its exponent.
std::string Grammar::splitEntry(const std::string& program, std::size_t& at)
{
    const std::string value = std::to_string(100 + below(900));
    if (program != "bookavg" || chance(30)) {
        const std::string sign = pick({"-", "+", ""});
        at = sign.empty() ? 1 + below(2) : 1;
        return sign + value;
    }
    std::string entry = sign() + value.substr(0, 1) + "." + value.substr(1) + pick({"e", "E"}) + sign() + "1";
    const std::size_t point = entry.find('.');
    const std::size_t mark = entry.find_first_of("eE");
    const std::array<std::size_t, 5> places{point, point + 1, mark, mark + 1, entry.size() - 1};
    at = places.at(below(places.size()));
    return entry;
}

// A list of a multiple of 4,096 entries give or take one, which then ends by its end value or an
// entry that fails, at the end of the input after white space, or at the end of the input inside
// its last entry. Given from a file whose first block ends inside the first entry, or through a
// pipe in two writes split inside an entry.
void Grammar::longList(const std::string& program, const std::string& endValue, const std::string& failing)
{
    const std::array<std::size_t, 4> offsets{stretchEntries - 1, stretchEntries, stretchEntries, stretchEntries + 1};
    const std::size_t count = stretchEntries * below(2) + offsets.at(below(offsets.size()));
    const std::size_t ending = below(10);
    dialogue_.ending = ending < 3 ? Ending::EndValueOrFailure : ending < 6 ? Ending::WhiteSpace : Ending::InEntry;
    const bool fromFile = chance(50);
    if (fromFile) {
        std::size_t at = 0;
        const std::string first = splitEntry(program, at);
        acrossBlock(first, at);
    } else {
        pieces_.push_back(listEntry(program));
    }
    for (std::size_t n = 1; n < count; ++n) {
        pieces_.push_back(wordSeparator());
        pieces_.push_back(listEntry(program));
    }
    if (!fromFile) {
        // Inside an entry of at least two bytes.
        for (;;) {
            const std::size_t entry = 2 * below(count);
            if (pieces_[entry].size() >= 2) {
                std::size_t offset = 0;
                for (std::size_t piece = 0; piece < entry; ++piece) {
                    offset += pieces_[piece].size();
                }
                pauseAt(offset + 1 + below(pieces_[entry].size() - 1));
                break;
            }
        }
    }
    switch (dialogue_.ending) {
    case Ending::EndValueOrFailure:
        pieces_.push_back(wordSeparator());
        pieces_.push_back(chance(50) ? endValue : failing);
        if (chance(50)) {
            pieces_.push_back(wordSeparator());
            pieces_.push_back(listEntry(program));
        }
        break;
    case Ending::WhiteSpace:
        pieces_.push_back(wordSeparator());
        break;
    case Ending::InEntry:
    case Ending::None:
        break;
    }
}

// White space, then `entry`, so that byte `at` of the entry is the first of the second block of a file.
void Grammar::acrossBlock(const std::string& entry, std::size_t at)
{
    std::string filler;
    while (filler.size() < blockBytes - at) {
        filler += pick({" ", "\n", "\t"});
    }
    pieces_.push_back(filler);
    pieces_.push_back(entry);
    dialogue_.delivery.fromFile = true;
}

void Grammar::pauseAt(std::size_t at)
{
    dialogue_.delivery.pauseAt = at;
}

namespace {

// The decimal digits of n times 5 to the power k.
std::string timesPowerOfFive(std::uint64_t n, std::size_t k)
{
    const std::string decimal = std::to_string(n);
    std::string digits(decimal.rbegin(), decimal.rend()); // least significant first
    for (; k > 0; --k) {
        unsigned carry = 0;
        for (char& digit : digits) {
            const unsigned product = static_cast<unsigned>(digit - '0') * 5U + carry;
            digit = static_cast<char>('0' + product % 10U);
            carry = product / 10U;
        }
        if (carry > 0) {
            digits += static_cast<char>('0' + carry);
        }
    }
    return {digits.rbegin(), digits.rend()};
}

// What `program` writes of the single-precision number `value`, as far as it depends on it.
std::string written(const std::string& program, float value)
{
    float power = value;
    if (program == "sixthpower") {
        power = 1.0F;
        for (int i = 0; i < 6; ++i) {
            power *= value;
        }
    }
    std::array<char, 32> text{};
    const int length = std::snprintf(text.data(), text.size(), "%.6g", static_cast<double>(power));
    return {text.data(), static_cast<std::size_t>(length)};
}

// The decimal digits of `decimal` times `factor`, plus `addend`.
std::string timesAndPlus(const std::string& decimal, std::uint64_t factor, std::uint64_t addend)
{
    std::string digits(decimal.rbegin(), decimal.rend()); // least significant first
    std::uint64_t carry = addend;
    for (char& digit : digits) {
        const std::uint64_t product = static_cast<std::uint64_t>(digit - '0') * factor + carry;
        digit = static_cast<char>('0' + product % 10U);
        carry = product / 10U;
    }
    for (; carry > 0; carry /= 10U) {
        digits += static_cast<char>('0' + carry % 10U);
    }
    return {digits.rbegin(), digits.rend()};
}

} // namespace

// A numeral of 20 to 25 significant digits, past 2^64: most are a multiple of 2^64 and a little
// more, whose low 64 bits are a small number. Written with a point inside, with an exponent that
// brings it down to a few units, or as it is.
std::string Grammar::wideNumeral()
{
    const std::uint64_t multiple = 1 + below(chance(50) ? 9 : 542100); // 2^64 times 542,101 has 26 digits
    const std::uint64_t low = chance(60) ? below(1000) : below(std::size_t{1} << 62U);
    const std::string digits = timesAndPlus("18446744073709551616", multiple, low);
    switch (below(3)) {
    case 0: {
        const std::size_t point = 1 + below(digits.size() - 1);
        return sign() + digits.substr(0, point) + "." + digits.substr(point);
    }
    case 1:
        return sign() + digits + pick({"e-", "E-"}) + std::to_string(below(digits.size()));
    default:
        return sign() + digits + pick({"", ".", ".0"});
    }
}

// A numeral that drops non-zero digits beyond those kept, then numerals at the same scale, so that
// a digit remembered from it would change how they round: short ones, at a scale whose powers of
// ten are not exact doubles.
void Grammar::afterDroppedDigits()
{
    const int scale = (chance(50) ? 1 : -1) * static_cast<int>(23 + below(8));
    const std::size_t length = keptDigits + 1 + below(100);
    addApart(std::to_string(1 + below(9)) + digits(length - 1) + "e" +
             std::to_string(scale - static_cast<int>(length - 1)));
    for (std::size_t n = 1 + below(4); n > 0; --n) {
        addApart(std::to_string(1 + below(9)) + (chance(50) ? "" : "." + digits(1)) + pick({"e", "E"}) +
                 std::to_string(scale));
    }
}

// A numeral just above a tie between two doubles, decided by a non-zero digit far beyond the digits
// kept and followed by zeros: read correctly, it is the double above the tie, which rounds to the
// single-precision number above a tie between two floats. A reader that took the tie for exact would
// keep the even double, the one on that float tie, and round it to the even float below; the two
// floats are chosen so that the program writes them differently.
std::string Grammar::tieNumeral(const std::string& program)
{
    for (;;) {
        const auto drawn = static_cast<float>(0.5 + static_cast<double>(below(1000000000)) / 1e6);
        const auto low = std::bit_cast<float>(std::bit_cast<std::uint32_t>(drawn) & ~1U); // even
        const float high = std::nextafter(low, std::numeric_limits<float>::infinity());
        if (written(program, low) == written(program, high)) {
            continue;
        }
        // The float tie, a double, is m times 2 to the e; the double tie above it is 2m + 1 times 2 to
        // the e - 1, which is (2m + 1) times 5 to the power 1 - e over 10 to the power 1 - e.
        const double floatTie = (static_cast<double>(low) + static_cast<double>(high)) / 2;
        int exponent = 0;
        const double fraction = std::frexp(floatTie, &exponent);
        const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
        const auto places = static_cast<std::size_t>(54 - exponent);
        std::string digits = timesPowerOfFive(2 * m + 1, places);
        const std::size_t significant = digits.size();
        digits.insert(0, places + 1 > digits.size() ? places + 1 - digits.size() : 0, '0');
        digits.insert(digits.size() - places, ".");
        const std::size_t zeros = keptDigits - significant + below(200);
        return sign() + digits + std::string(zeros, '0') + std::to_string(1 + below(9)) +
               std::string(1 + below(1000), '0');
    }
}

// A numeral of more digits than are kept, whose exponent moves the point past all of them: a long run
// of digits scaled down, or a long run of zeros after the point scaled up, to an ordinary value.
std::string Grammar::farExponentNumeral()
{
    const std::size_t length = keptDigits + 1 + below(400);
    if (chance(50)) {
        const std::string run = std::to_string(1 + below(9)) + digits(length - 1);
        return sign() + run + pick({"e-", "E-"}) + std::to_string(length - 1 - below(3));
    }
    return sign() + "0." + std::string(length, '0') + digits(1 + below(30)) + pick({"e", "E+"}) +
           std::to_string(length + below(3));
}

void Grammar::prices()
{
    const std::string endValue = pick({"-99", "-99.0", "-9.9e1", "-98.999999", "-99.00000001", "-0099"});
    switch (below(20)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
        // An average exactly on a rounding boundary of its six written digits: a number B of seven
        // digits whose last is a 5, which no binary fraction equals, and a total of n times B, which
        // one does, then n - 1 zeros. The quotient rounded to single precision before it is written
        // lies on one side of B or the other, as it happens; at double precision, on the other side
        // half the time.
        const std::size_t scale = 2 + below(8); // B is M times 10 to the minus `scale`
        const auto fives = static_cast<std::uint64_t>(std::pow(5.0, static_cast<double>(scale - 1)));
        std::uint64_t m = 0;
        while (m % 2 == 0 || m % 5 == 0) {
            m = (1000000 + fives - 1) / fives + below(9999999 / fives - (1000000 + fives - 1) / fives + 1);
        }
        const std::size_t n = 5 * (1 + below(3));
        addApart(std::to_string(n * fives * m) + "e-" + std::to_string(scale));
        for (std::size_t k = 1; k < n; ++k) {
            addApart(pick({"0", "0.0", "-0", "0e5"}));
        }
        break;
    }
    case 6:
    case 7:
    case 8: {
        // After a total between 2^24 and 2^25, whose single-precision neighbours lie 2 apart, an
        // odd price is a tie, which rounds to the even neighbour. A price a little off it, read at
        // double precision, would not be a tie.
        add(std::to_string(16777216 + 2 * below(8388608)));
        for (std::size_t n = 300 + below(700); n > 0; --n) {
            add(pick({"1.00000001", "0.99999999", "3.000000001", "1.0000000000001", "1"}));
        }
        break;
    }
    case 9: {
        // After a price of hundreds of millions, whose single-precision neighbours lie 8 to 64
        // apart, prices below 4 leave the total as it was, however many there are.
        add(std::to_string(1 + below(9)) + digits(8) + "." + digits(2));
        for (std::size_t n = 300 + below(1700); n > 0; --n) {
            add(std::to_string(below(4)) + "." + digits(2));
        }
        break;
    }
    case 10:
        for (std::size_t n = 300 + below(1700); n > 0; --n) {
            add(chance(80) ? shopPrice() : ordinaryPrice());
        }
        break;
    default: {
        // Prices of every kind, and among the first few, mostly one of those that readers get wrong.
        const std::size_t count = below(40);
        const std::size_t special = chance(90) ? below(3) : count;
        const std::size_t edge = below(20);
        for (std::size_t n = 0; n < count; ++n) {
            add(n != special ? price()
                : edge < 8   ? edgePrice(Edge::BeyondSingle)
                : edge < 13  ? edgePrice(Edge::DanglingExponent)
                : edge < 17  ? edgePrice(Edge::BeyondDouble)
                             : edgePrice(Edge::FollowedByMore));
        }
    }
    }
    if (chance(80)) {
        add(endValue);
    }
    if (chance(30)) {
        add(price());
    }
}

// A number that some reader gets wrong: an exponent mark without digits, beyond single or double
// precision, or followed by more than a number.
std::string Grammar::edgePrice(Edge edge)
{
    switch (edge) {
    case Edge::DanglingExponent:
        return sign() + digits(1 + below(3)) + pick({"e", "E", "e+", "E-", "e-x", "e+-1"});
    case Edge::BeyondSingle:
        return pick({"3.4028236e38", "1e39", "-1e39", "5e38", "-4e38", "1e300"});
    case Edge::BeyondDouble:
        return pick({"1e309", "-1e309", "2e308", "1e400", "-18e307"});
    case Edge::FollowedByMore:
        break;
    }
    return sign() + digits(1 + below(3)) + pick({"abc", "x", ".5.5", ",5", "+1", "..", "-"});
}

std::size_t Grammar::below(std::size_t bound)
{
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
}
bool Grammar::chance(std::size_t percent)
{
    return below(100) < percent;
}
std::string Grammar::pick(const std::vector<std::string>& options)
{
    return options[below(options.size())];
}
std::string Grammar::digits(std::size_t count)
{
    std::string text;
    for (std::size_t n = 0; n < count; ++n) {
        text += static_cast<char>('0' + below(10));
    }
    return text;
}
std::string Grammar::bytes(std::size_t count)
{
    std::string text;
    for (std::size_t n = 0; n < count; ++n) {
        text += static_cast<char>(below(256));
    }
    return text;
}
std::string Grammar::sign()
{
    return pick({"", "", "", "-", "+"});
}
std::string Grammar::separator()
{
    return pick({" ", " ", "\n", "\n", "\t", "\r\n", "\v", "\f", "\r", "  ", "\n\n", " \t ", ""});
}
void Grammar::add(const std::string& entry)
{
    pieces_.push_back(entry);
    pieces_.push_back(separator());
}
// An entry that must not run into the next one.
void Grammar::addApart(const std::string& entry)
{
    pieces_.push_back(entry);
    pieces_.push_back(pick({" ", "\n", "\t", "\r\n"}));
}
// The input may end anywhere: after an entry without a line end, or inside an entry.
void Grammar::endEarly()
{
    if (!pieces_.empty() && chance(25)) {
        pieces_.pop_back();
    }
    if (!pieces_.empty() && chance(15)) {
        const std::size_t last = below(pieces_.size());
        pieces_.resize(last + 1);
        pieces_[last].resize(pieces_[last].empty() ? 0 : below(pieces_[last].size()));
    }
}

std::string Grammar::junk()
{
    if (chance(30)) {
        return bytes(1 + below(5));
    }
    return pick({"x", "abc", "inf",   "nan",  "0x10", ".",        "e5",
                 "-", "+",   "1,5",   "\xff", "\x80", "\xc3\xa9", std::string(1, '\0'),
                 "*", "%",   "12+30", "+-5",  "--5",  "-.",       "+.e1"});
}
std::string Grammar::whole()
{
    switch (below(10)) {
    case 0:
        return pick({"2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
                     "-4294967296", "99999999999", "65536", "46341", "-99", "99", "0", "-0", "+0", "1", "2"});
    case 1:
        return sign() + digits(1 + below(10));
    case 2:
        return sign() + digits(11 + below(30));
    case 3:
        return sign() + std::string(1 + below(30), '0') + digits(below(11));
    case 4:
        return junk();
    case 5:
        return std::to_string(static_cast<std::int64_t>(below(2001)) - 1000) + pick({".5", "e3", "x", "-7"});
    default:
        return std::to_string(static_cast<std::int64_t>(below(201)) - 100);
    }
}
// A whole number that reads: small ones, zeros, leading zeros, signs, and some near the 32-bit limit.
std::string Grammar::listedWhole()
{
    switch (below(20)) {
    case 0:
    case 1:
    case 2:
        return sign() + std::to_string(1000000000 + below(1147483648));
    case 3:
    case 4:
        return sign() + std::to_string(below(4));
    case 5:
    case 6:
        return sign() + std::string(1 + below(30), '0') + digits(below(9));
    default:
        return std::to_string(static_cast<std::int64_t>(below(2001)) - 1000);
    }
}
// A whole number that may fail its read: beyond 32 bits, or followed by more than digits.
std::string Grammar::failingWhole()
{
    switch (below(3)) {
    case 0:
        return pick({"2147483648", "-2147483649", "4294967296", "4294967297", "-4294967295", "99999999999"});
    case 1:
        return sign() + digits(11 + below(30));
    default:
        return std::to_string(2 + below(1000)) + pick({".5", "e3", "x", "-7", "abc", ",5", "+1", "\xff"});
    }
}
// The square of a prime, whose only divisor but 1 and itself is its square root.
std::string Grammar::primeSquare()
{
    for (;;) {
        const std::uint64_t candidate = 2 + below(46339);
        bool prime = true;
        for (std::uint64_t d = 2; d * d <= candidate && prime; ++d) {
            prime = candidate % d != 0;
        }
        if (prime) {
            return std::to_string(candidate * candidate);
        }
    }
}
// A number whose sixth power lies within a hundred-millionth of a rounding boundary of its six
// written digits, closer than the rounding to single precision can tell: whether each product is
// rounded decides which way it goes. It is such a float, written with twelve digits a little under
// half a step above it, so that it reads as that float only once it is rounded to single precision.
std::string Grammar::onSixthPowerBoundary()
{
    for (;;) {
        const auto root = static_cast<float>(0.5 + static_cast<double>(below(49500000)) / 1e6);
        const double power = std::pow(static_cast<double>(root), 6);
        const double unit = std::pow(10.0, std::floor(std::log10(power)) - 5); // of the sixth digit
        const double boundary = (std::floor(power / unit) + 0.5) * unit;
        if (std::abs(power - boundary) > 1e-8 * power) {
            continue;
        }
        const double above =
            static_cast<double>(root) + 0.45 * static_cast<double>(std::nextafter(root, 100.0F) - root);
        std::array<char, 32> text{};
        const int length = std::snprintf(text.data(), text.size(), "%.12g", above);
        return sign() + std::string(text.data(), static_cast<std::size_t>(length));
    }
}
// A price in a shop: a few digits, a point and two more.
std::string Grammar::shopPrice()
{
    return std::to_string(below(1000)) + "." + digits(2);
}
// Digits with a point somewhere, maybe an exponent: prices over many orders of magnitude.
std::string Grammar::ordinaryPrice()
{
    std::string mantissa = digits(1 + below(7));
    mantissa.insert(below(mantissa.size() + 1), ".");
    if (mantissa == ".") {
        mantissa = "0.5";
    }
    const std::string exponent = chance(40) ? pick({"e", "E"}) + std::to_string(static_cast<int>(below(61)) - 30) : "";
    return (chance(10) ? "-" : "") + mantissa + exponent;
}
std::string Grammar::price()
{
    switch (below(12)) {
    case 0:
        return pick({"-99", "-99.0", "-9.9e1", "-98.999999", "-98.99999", "-99.0000001", "-99.000001", "-99.5",
                     "-990e-1", "-99.00000000000000000001", "-98.9999999999999999999"});
    case 1:
        return pick(
            {"3.4028234e38", "3.4028235e38", "3.4028236e38", "1e39",   "-1e39",           "1.7976931348623157e308",
             "1e308",        "1e309",        "-1e309",       "2e308",  "1e-45",           "7e-46",
             "7.1e-46",      "1.4e-45",      "1e-320",       "1e-400", "2.64e6",          "2.65e6",
             "3e6",          "-2.65e6",      "1e22",         "1e23",   "9007199254740993"});
    case 2: {
        std::string run = digits(16 + below(120));
        run.insert(below(run.size() + 1), ".");
        return sign() + run + (chance(50) ? "e" + std::to_string(static_cast<int>(below(101)) - 50) : "");
    }
    case 3:
        return sign() + digits(1 + below(3)) + pick({"e", "E", "e+", "E-", "e-x", "e+-1", "."});
    case 4:
        return sign() + std::string(1 + below(40), '0') + ordinaryPrice();
    case 5:
        return junk();
    case 6:
        return sign() + digits(1 + below(3)) + pick({"e", "E"}) + sign() + digits(1 + below(25));
    default:
        return ordinaryPrice();
    }
}
// -2147483648 on one side of an operator, written as 2147483648 or as a longer number that wraps to
// it, and on the other a number that is neither 0 nor -1.
std::string Grammar::smallestOperand()
{
    const std::string smallest =
        pick({"2147483648", "02147483648", "6442450944", "10737418240", "15032385536", "19327352832"});
    const std::string other = chance(70) ? std::to_string(1 + below(chance(50) ? 100 : 2147483647))
                                         : pick({"2147483647", "2147483648", "4294967294", "4294967293", "3000000000"});
    const std::string opertor(1, "*/+-%"[below(5)]);
    return chance(50) ? smallest + opertor + other : other + opertor + smallest;
}
// An ordinary number, positive or negative, divided by a divisor that comes out as -1 (or taken
// the remainder of): written as 4294967295, as a longer number that wraps to it, or made of a byte
// that counts as a digit below 0 and one above 9.
std::string Grammar::minusOneDivisor()
{
    const std::string dividend = pick({"", "", ".", "!", "\xff"}) + digits(1 + below(10));
    const std::string divisor = pick({"4294967295", "04294967295", "8589934591", "12884901887", ".C"});
    return dividend + (chance(75) ? "/" : "%") + divisor;
}
std::string Grammar::expression()
{
    const std::string operators = "*/+-%";
    // A leading byte below '0' or above 127 makes the first number negative.
    std::string word = chance(50) ? pick({"-", "+", ".", ".", "!", "\xff", "\xc3\xa9", "\x80"}) : "";
    word += digits(below(12));
    for (std::size_t n = 1 + below(2); n > 0; --n) {
        word += operators[below(operators.size())];
        word += chance(10) ? pick({"-1", "0", "a", ".", "\xff"}) : digits(below(12));
    }
    return word;
}
