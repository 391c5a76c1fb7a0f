/*
 * Returns powers of ten from two constant tables in which n is both the decimal exponent and the
 * index, so scaling a number needs no powering loop and no rounding at run time. Each look-up
 * asserts its range and then indexes. The double table holds finished values, while the extended
 * table holds integer pairs from which the look-up assembles a value. Hexadecimal entries fix the
 * bits directly, with no decimal literal to convert. The look-ups change no state and can be
 * called in any order. They are not interchangeable: both give the same value up to n = 22, but
 * from n = 23 the double entries have already lost bits.
 */
#include "streams/powers_of_ten.hpp"

#include <cstdint>

#include "sys/assertion.hpp"

namespace tempconv::streams {

using fpu::Extended;

namespace {

// 10^n held in double for 0 <= n <= 308 (see double_power_of_ten), as
// hexfloats. Up to 10^22 the powers are exact. Printed by
// tools/print_tables.cpp; a test also recomputes every entry by the
// powering itself.
// clang-format off
constexpr double kDoublePowersOfTen[kLargestDoublePower + 1] = {
    0x1p+0, 0x1.4p+3, 0x1.9p+6, 0x1.f4p+9,
    0x1.388p+13, 0x1.86ap+16, 0x1.e848p+19, 0x1.312dp+23,
    0x1.7d784p+26, 0x1.dcd65p+29, 0x1.2a05f2p+33, 0x1.74876e8p+36,
    0x1.d1a94a2p+39, 0x1.2309ce54p+43, 0x1.6bcc41e9p+46, 0x1.c6bf52634p+49,
    0x1.1c37937e08p+53, 0x1.6345785d8ap+56, 0x1.bc16d674ec8p+59, 0x1.158e460913dp+63,
    0x1.5af1d78b58c4p+66, 0x1.b1ae4d6e2ef5p+69, 0x1.0f0cf064dd592p+73, 0x1.52d02c7e14af6p+76,
    0x1.a784379d99db4p+79, 0x1.08b2a2c280291p+83, 0x1.4adf4b7320335p+86, 0x1.9d971e4fe8402p+89,
    0x1.027e72f1f1281p+93, 0x1.431e0fae6d721p+96, 0x1.93e5939a08ceap+99, 0x1.f8def8808b024p+102,
    0x1.3b8b5b5056e17p+106, 0x1.8a6e32246c99dp+109, 0x1.ed09bead87c04p+112, 0x1.3426172c74d82p+116,
    0x1.812f9cf7920e3p+119, 0x1.e17b84357691cp+122, 0x1.2ced32a16a1b1p+126, 0x1.78287f49c4a1ep+129,
    0x1.d6329f1c35ca5p+132, 0x1.25dfa371a19e7p+136, 0x1.6f578c4e0a061p+139, 0x1.cb2d6f618c879p+142,
    0x1.1efc659cf7d4cp+146, 0x1.66bb7f0435c9fp+149, 0x1.c06a5ec5433c6p+152, 0x1.18427b3b4a05cp+156,
    0x1.5e531a0a1c873p+159, 0x1.b5e7e08ca3a9p+162, 0x1.11b0ec57e649ap+166, 0x1.561d276ddfdcp+169,
    0x1.aba4714957d3p+172, 0x1.0b46c6cdd6e3ep+176, 0x1.4e1878814c9cep+179, 0x1.a19e96a19fc41p+182,
    0x1.05031e2503da9p+186, 0x1.4643e5ae44d14p+189, 0x1.97d4df19d6058p+192, 0x1.fdca16e04b86ep+195,
    0x1.3e9e4e4c2f344p+199, 0x1.8e45e1df3b015p+202, 0x1.f1d75a5709c1bp+205, 0x1.3726987666191p+209,
    0x1.84f03e93ff9f6p+212, 0x1.e62c4e38ff874p+215, 0x1.2fdbb0e39fb48p+219, 0x1.7bd29d1c87a1ap+222,
    0x1.dac74463a98a1p+225, 0x1.28bc8abe49f64p+229, 0x1.72ebad6ddc73ep+232, 0x1.cfa698c95390dp+235,
    0x1.21c81f7dd43a8p+239, 0x1.6a3a275d49492p+242, 0x1.c4c8b1349b9b7p+245, 0x1.1afd6ec0e1412p+249,
    0x1.61bcca7119917p+252, 0x1.ba2bfd0d5ff5cp+255, 0x1.145b7e285bf9ap+259, 0x1.59725db272f8p+262,
    0x1.afcef51f0fb6p+265, 0x1.0de1593369d1cp+269, 0x1.5159af8044463p+272, 0x1.a5b01b605557cp+275,
    0x1.078e111c3556ep+279, 0x1.4971956342ac9p+282, 0x1.9bcdfabc1357bp+285, 0x1.0160bcb58c16dp+289,
    0x1.41b8ebe2ef1c8p+292, 0x1.922726dbaae3bp+295, 0x1.f6b0f092959c9p+298, 0x1.3a2e965b9d81ep+302,
    0x1.88ba3bf284e25p+305, 0x1.eae8caef261adp+308, 0x1.32d17ed577d0dp+312, 0x1.7f85de8ad5c5p+315,
    0x1.df67562d8b364p+318, 0x1.2ba095dc7701fp+322, 0x1.7688bb5394c27p+325, 0x1.d42aea2879f2fp+328,
    0x1.249ad2594c37ep+332, 0x1.6dc186ef9f45ep+335, 0x1.c931e8ab87174p+338, 0x1.1dbf316b346e9p+342,
    0x1.652efdc6018a3p+345, 0x1.be7abd3781eccp+348, 0x1.170cb642b134p+352, 0x1.5ccfe3d35d80fp+355,
    0x1.b403dcc834e14p+358, 0x1.108269fd210ccp+362, 0x1.54a3047c694ffp+365, 0x1.a9cbc59b83a3fp+368,
    0x1.0a1f5b8132467p+372, 0x1.4ca732617ed81p+375, 0x1.9fd0fef9de8e2p+378, 0x1.03e29f5c2b18dp+382,
    0x1.44db473335dfp+385, 0x1.961219000356cp+388, 0x1.fb969f40042c7p+391, 0x1.3d3e2388029bcp+395,
    0x1.8c8dac6a0342cp+398, 0x1.efb1178484138p+401, 0x1.35ceaeb2d28c2p+405, 0x1.83425a5f872f3p+408,
    0x1.e412f0f768faep+411, 0x1.2e8bd69aa19cdp+415, 0x1.7a2ecc414a041p+418, 0x1.d8ba7f519c851p+421,
    0x1.27748f9301d33p+425, 0x1.7151b377c248p+428, 0x1.cda62055b2dap+431, 0x1.2087d4358fc84p+435,
    0x1.68a9c942f3ba5p+438, 0x1.c2d43b93b0a8ep+441, 0x1.19c4a53c4e699p+445, 0x1.6035ce8b6203fp+448,
    0x1.b843422e3a84fp+451, 0x1.132a095ce4931p+455, 0x1.57f48bb41db7dp+458, 0x1.adf1aea12525dp+461,
    0x1.0cb70d24b737ap+465, 0x1.4fe4d06de5058p+468, 0x1.a3de04895e46fp+471, 0x1.066ac2d5daec5p+475,
    0x1.4805738b51a76p+478, 0x1.9a06d06e26114p+481, 0x1.00444244d7cadp+485, 0x1.405552d60dbd8p+488,
    0x1.906aa78b912cep+491, 0x1.f485516e75781p+494, 0x1.38d352e5096b1p+498, 0x1.8708279e4bc5cp+501,
    0x1.e8ca3185deb74p+504, 0x1.317e5ef3ab329p+508, 0x1.7dddf6b095ff3p+511, 0x1.dd55745cbb7efp+514,
    0x1.2a5568b9f52f5p+518, 0x1.74eac2e8727b2p+521, 0x1.d22573a28f1ap+524, 0x1.2357684599704p+528,
    0x1.6c2d4256ffcc5p+531, 0x1.c73892ecbfbf7p+534, 0x1.1c835bd3f7d7ap+538, 0x1.63a432c8f5cd8p+541,
    0x1.bc8d3f7b3340ep+544, 0x1.15d847ad00089p+548, 0x1.5b4e5998400abp+551, 0x1.b221effe500d6p+554,
    0x1.0f5535fef2086p+558, 0x1.532a837eae8a7p+561, 0x1.a7f5245e5a2d1p+564, 0x1.08f936baf85c3p+568,
    0x1.4b378469b6734p+571, 0x1.9e056584241p+574, 0x1.02c35f72968ap+578, 0x1.4374374f3c2c8p+581,
    0x1.945145230b37ap+584, 0x1.f965966bce059p+587, 0x1.3bdf7e0360c38p+591, 0x1.8ad75d8438f45p+594,
    0x1.ed8d34e547316p+597, 0x1.3478410f4c7eep+601, 0x1.819651531f9eap+604, 0x1.e1fbe5a7e7864p+607,
    0x1.2d3d6f88f0b3fp+611, 0x1.788ccb6b2ce0fp+614, 0x1.d6affe45f8192p+617, 0x1.262dfeebbb0fbp+621,
    0x1.6fb97ea6a9d39p+624, 0x1.cba7de5054488p+627, 0x1.1f48eaf234ad5p+631, 0x1.671b25aec1d8bp+634,
    0x1.c0e1ef1a724eep+637, 0x1.188d357087715p+641, 0x1.5eb082cca94dap+644, 0x1.b65ca37fd3a1p+647,
    0x1.11f9e62fe444ap+651, 0x1.56785fbbdd55cp+654, 0x1.ac1677aad4ab5p+657, 0x1.0b8e0acac4eb1p+661,
    0x1.4e718d7d7625dp+664, 0x1.a20df0dcd3af4p+667, 0x1.0548b68a044d9p+671, 0x1.469ae42c8560ep+674,
    0x1.98419d37a6b92p+677, 0x1.fe52048590676p+680, 0x1.3ef342d37a40ap+684, 0x1.8eb0138858d0dp+687,
    0x1.f25c186a6f05p+690, 0x1.37798f4285632p+694, 0x1.8557f31326bbep+697, 0x1.e6adefd7f06aep+700,
    0x1.302cb5e6f642dp+704, 0x1.7c37e360b3d38p+707, 0x1.db45dc38e0c86p+710, 0x1.290ba9a38c7d4p+714,
    0x1.734e940c6f9c8p+717, 0x1.d022390f8b83cp+720, 0x1.221563a9b7325p+724, 0x1.6a9abc9424fefp+727,
    0x1.c5416bb92e3eap+730, 0x1.1b48e353bce71p+734, 0x1.621b1c28ac20fp+737, 0x1.baa1e332d7292p+740,
    0x1.14a52dffc679bp+744, 0x1.59ce797fb8183p+747, 0x1.b04217dfa61e4p+750, 0x1.0e294eebc7d2dp+754,
    0x1.51b3a2a6b9c79p+757, 0x1.a6208b5068398p+760, 0x1.07d457124123ep+764, 0x1.49c96cd6d16cep+767,
    0x1.9c3bc80c85c82p+770, 0x1.01a55d07d39d1p+774, 0x1.420eb449c8846p+777, 0x1.9292615c3aa56p+780,
    0x1.f736f9b3494eep+783, 0x1.3a825c100dd14p+787, 0x1.8922f31411459p+790, 0x1.eb6bafd91596fp+793,
    0x1.33234de7ad7e5p+797, 0x1.7fec216198ddfp+800, 0x1.dfe729b9ff157p+803, 0x1.2bf07a143f6d6p+807,
    0x1.76ec98994f48cp+810, 0x1.d4a7bebfa31aep+813, 0x1.24e8d737c5f0dp+817, 0x1.6e230d05b76dp+820,
    0x1.c9abd04725485p+823, 0x1.1e0b622c774d4p+827, 0x1.658e3ab795207p+830, 0x1.bef1c9657a68ap+833,
    0x1.17571ddf6c815p+837, 0x1.5d2ce55747a1bp+840, 0x1.b4781ead198a2p+843, 0x1.10cb132c2ff65p+847,
    0x1.54fdd7f73bf3fp+850, 0x1.aa3d4df50af0fp+853, 0x1.0a6650b926d69p+857, 0x1.4cffe4e7708c4p+860,
    0x1.a03fde214caf4p+863, 0x1.0427ead4cfed9p+867, 0x1.4531e58a03e8fp+870, 0x1.967e5eec84e33p+873,
    0x1.fc1df6a7a61bfp+876, 0x1.3d92ba28c7d18p+880, 0x1.8cf768b2f9c5dp+883, 0x1.f03542dfb8375p+886,
    0x1.362149cbd3229p+890, 0x1.83a99c3ec7eb3p+893, 0x1.e494034e79e6p+896, 0x1.2edc82110c2fcp+900,
    0x1.7a93a2954f3bbp+903, 0x1.d9388b3aa30aap+906, 0x1.27c35704a5e6ap+910, 0x1.71b42cc5cf605p+913,
    0x1.ce2137f743386p+916, 0x1.20d4c2fa8a034p+920, 0x1.6909f3b92c841p+923, 0x1.c34c70a777a5p+926,
    0x1.1a0fc668aac72p+930, 0x1.6093b802d579p+933, 0x1.b8b8a6038ad73p+936, 0x1.137367c236c68p+940,
    0x1.585041b2c4781p+943, 0x1.ae64521f75962p+946, 0x1.0cfeb353a97ddp+950, 0x1.503e602893dd4p+953,
    0x1.a44df832b8d4ap+956, 0x1.06b0bb1fb384fp+960, 0x1.485ce9e7a0662p+963, 0x1.9a742461887fap+966,
    0x1.008896bcf54fdp+970, 0x1.40aabc6c32a3cp+973, 0x1.90d56b873f4cap+976, 0x1.f50ac6690f1fep+979,
    0x1.3926bc01a973ep+983, 0x1.87706b0213d0ep+986, 0x1.e94c85c298c51p+989, 0x1.31cfd3999f7b3p+993,
    0x1.7e43c880075ap+996, 0x1.ddd4baa009308p+999, 0x1.2aa4f4a405be4p+1003, 0x1.754e31cd072dep+1006,
    0x1.d2a1be4048f95p+1009, 0x1.23a516e82d9bdp+1013, 0x1.6c8e5ca23902dp+1016, 0x1.c7b1f3cac7437p+1019,
    0x1.1ccf385ebc8a3p+1023
};
// clang-format on

// 10^n held in extended for 0 <= n <= 44 (see extended_power_of_ten), as
// exponent and significand: value = significand x 2^(exponent - 63). Up to
// 10^27 the powers are exact. Printed by tools/print_tables.cpp; a test also
// recomputes every entry by the powering itself.
struct PowerBits {
  // Power of two of the significand's leading bit, stored without a bias. The value therefore lies
  // from 2^exponent up to, but not including, 2^(exponent + 1). For 10^3 it is 9, since 512 <=
  // 1000 < 1024, and for the last entry, 10^44, it is 146.
  int exponent;
  // Carries its leading 1 explicitly in bit 63, and every entry has that bit set, 10^0 included. A
  // new entry must be shifted into this form, with the exponent to match, as exact_integer in
  // read_real.cpp does for its integers. For 10^3 the top byte 0xFA is 250, so the pair means 250
  // x 2^56 x 2^(9 - 63) = 250 x 4 = 1000.
  std::uint64_t significand;
};
// clang-format off
constexpr PowerBits kExtendedPowersOfTen[kLargestExtendedPower + 1] = {
    {0, 0x8000000000000000ull},    {3, 0xA000000000000000ull},
    {6, 0xC800000000000000ull},    {9, 0xFA00000000000000ull},
    {13, 0x9C40000000000000ull},    {16, 0xC350000000000000ull},
    {19, 0xF424000000000000ull},    {23, 0x9896800000000000ull},
    {26, 0xBEBC200000000000ull},    {29, 0xEE6B280000000000ull},
    {33, 0x9502F90000000000ull},    {36, 0xBA43B74000000000ull},
    {39, 0xE8D4A51000000000ull},    {43, 0x9184E72A00000000ull},
    {46, 0xB5E620F480000000ull},    {49, 0xE35FA931A0000000ull},
    {53, 0x8E1BC9BF04000000ull},    {56, 0xB1A2BC2EC5000000ull},
    {59, 0xDE0B6B3A76400000ull},    {63, 0x8AC7230489E80000ull},
    {66, 0xAD78EBC5AC620000ull},    {69, 0xD8D726B7177A8000ull},
    {73, 0x878678326EAC9000ull},    {76, 0xA968163F0A57B400ull},
    {79, 0xD3C21BCECCEDA100ull},    {83, 0x84595161401484A0ull},
    {86, 0xA56FA5B99019A5C8ull},    {89, 0xCECB8F27F4200F3Aull},
    {93, 0x813F3978F8940984ull},    {96, 0xA18F07D736B90BE5ull},
    {99, 0xC9F2C9CD04674EDFull},    {102, 0xFC6F7C4045812296ull},
    {106, 0x9DC5ADA82B70B59Eull},    {109, 0xC5371912364CE306ull},
    {112, 0xF684DF56C3E01BC7ull},    {116, 0x9A130B963A6C115Cull},
    {119, 0xC097CE7BC90715B3ull},    {122, 0xF0BDC21ABB48DB20ull},
    {126, 0x96769950B50D88F4ull},    {129, 0xBC143FA4E250EB31ull},
    {132, 0xEB194F8E1AE525FDull},    {136, 0x92EFD1B8D0CF37BEull},
    {139, 0xB7ABC627050305AEull},    {142, 0xE596B7B0C643C71Aull},
    {146, 0x8F7E32CE7BEA5C70ull},
};
// clang-format on

}  // namespace

// The power by which reading scales. n has no sign: there are no entries for negative powers, so
// the caller has to deal with the direction of the scaling itself. The first inexact entry is n =
// 23. 5^23 takes 54 bits, one more than a double holds, so 10^23 lies exactly halfway between two
// doubles; the tie goes to the even one, 0x1.52d02c7e14af6p+76, which is 2^23 = 8388608 below
// 10^23. Results computed from larger powers inherit such errors, so changing even the last bit of
// an entry can change what a text reads as.
double double_power_of_ten(int n) {
  // Both ends are included: the table has 309 entries, for 0 to 308. The subscript below checks
  // nothing itself, so -1 or 309 would read outside the array. The table cannot simply be extended
  // upwards, because 10^309 is not a finite double.
  TEMPCONV_ASSERT(n >= 0 && n <= kLargestDoublePower);
  // No offset is applied, so entry 0 must stay 1.0, which leaves a scaled value unchanged, and
  // inserting or removing an entry would shift every power after it.
  return kDoublePowersOfTen[n];
}

// The power by which writing scales, with 64 significant bits instead of 53. As above, n is a
// magnitude without a sign. The first inexact entry is n = 28: 5^28 takes 66 bits, so two have to
// go. 10^28 is 0x204FCE5E3E2502611 x 2^28; its last two bits are 01, a quarter of a unit, so it
// rounds down to 0x813F3978F8940984 x 2^30, which is 2^28 below 10^28. By contrast 10^23, inexact
// in the double table, is exact here.
Extended extended_power_of_ten(int n) {
  // This range is much shorter than that of double_power_of_ten: an n of 45 to 308 is valid there
  // but lies past the end of this 45-entry table. A caller moved from one look-up to the other has
  // to be checked against this limit.
  TEMPCONV_ASSERT(n >= 0 && n <= kLargestExtendedPower);
  // Bound by reference to the constant table, so both parts come from the same entry and the pair
  // is not copied. An exponent taken from a neighbouring entry would put the result wrong by a
  // factor of 8 or 16.
  const PowerBits& bits = kExtendedPowersOfTen[n];
  // The parts go in as integers because a detour through double would keep only 53 of the 64 bits.
  // For 10^23 the significand 0xA968163F0A57B400 would lose its lowest set bit, 0x400, and the
  // power would no longer be exact. The first argument is the same constant for every n, as powers
  // of ten are all positive; exact_integer passes false for its unsigned values too.
  return Extended::from_parts(false, bits.exponent, bits.significand);
}

}  // namespace tempconv::streams
