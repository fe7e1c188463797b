#include "lessons/answer_keys.h"

#include <array>

namespace lessons {

namespace {

using Names = std::string_view;

constexpr Names kLumpia[] = {"terigu", "airr", "telur", "garam", "minyak", "ayam", "udan", "rebung", "wortel",
                             "daunbawang", "gulamerah", "bawangmerah", "bawangputih", "kecap", "lada",
                             "saustomat", "kanji", "sledri"};
constexpr Names kLumpiaWrong[] = {"wijen", "gulapasir", "pastapandan", "airkapur"};

constexpr Names kBolu[] = {"putihtelur", "kuningtelur", "garam", "soda", "vanili", "pewarnacokelat",
                           "gulapasir", "terigu", "sodakue"};
constexpr Names kBoluWrong[] = {"lada", "saustomat", "parutan", "gulamerah",
                                "minyak", "kecap", "pastapandan", "ketumbar"};

constexpr Names kCucur[] = {"airr", "gulamerah", "gulapasir", "vanili", "terigu", "tepungberas", "minyak", "daunpisang"};
constexpr Names kCucurWrong[] = {"garam", "parutan", "pewarnahijau", "pewarnacokelat", "santan", "daunsalam", "lada"};

constexpr Names kCenil[] = {"tepungkanji", "parutan", "garam", "gulapasir", "pewarnahijau", "pewarnamermud", "airr"};
constexpr Names kCenilWrong[] = {"lada", "wijen", "kecap", "vanili", "pastapandan",
                                 "terigu", "telur", "pewarnacokelat", "gulamerah", "minyak"};

constexpr Names kKlepon[] = {"tepungketan", "parutan", "airr", "garam", "pewarnahijau", "pastapandan", "gulamerah"};
constexpr Names kKleponWrong[] = {"kecap", "airkapur", "kentang", "pewarnacokelat", "gulapasir",
                                  "kacangijo", "lada", "pewarnamermud", "minyak", "saustomat"};

constexpr Names kOnde[] = {"tepungketan", "tepungkanji", "kacangijo", "telur", "vanili", "wijen",
                           "airr", "airkapur", "garam", "minyak", "pandan", "gulapasir"};
constexpr Names kOndeWrong[] = {"gulamerah", "ketumbar", "pewarnamermud", "pewarnahijau", "pewarnacokelat", "pastapandan"};

constexpr Names kSemar[] = {"tepungketan", "ayam", "santan", "lengkuas", "serai", "lada",
                            "garam", "minyak", "daunjeruk", "daunsalam", "telur", "ketumbar"};
constexpr Names kSemarWrong[] = {"pandan", "gulamerah", "gulapasir", "pastapandan", "pewarnacokelat"};

constexpr Names kLupis[] = {"tepungketan", "parutan", "airkapur", "airr", "gulamerah", "garam", "pandan", "daunpisang"};
constexpr Names kLupisWrong[] = {"telur", "pala", "ketumbar", "gulapasir", "santan", "minyak", "pastapandan"};

constexpr Names kGetuk[] = {"singkong", "parutan", "gulapasir", "margarin", "airr", "garam", "pewarnacokelat", "vanili"};
constexpr Names kGetukWrong[] = {"tepungketan", "lada", "pewarnahijau", "pewarnamermud", "airkapur", "ketumbar", "gulamerah"};

constexpr Names kKroket[] = {"terigu", "kaldu", "susu", "kentang", "airr", "pala", "lada", "margarin", "dagingsapi",
                             "wortel", "polong", "sledri", "bawangmerah", "bawangputih", "gulapasir", "garam",
                             "minyak", "telur", "panir"};
constexpr Names kKroketWrong[] = {"kecap", "saustomat", "vanili", "pastapandan"};

constexpr Names kHelp = "bt_tanya3", kPanel = "mc_tanya3";

const std::array<AnswerKey, 10> kKeys{{
    {kLumpia, kLumpiaWrong, kHelp, kPanel, "backl"},
    {kBolu, kBoluWrong, "bt_tanya2", "mc_tanya2", "backl"},  // bolu's help has its own names
    {kCucur, kCucurWrong, kHelp, kPanel, "backl"},
    {kCenil, kCenilWrong, kHelp, kPanel, "backl"},
    {kKlepon, kKleponWrong, kHelp, kPanel, "backl"},
    {kOnde, kOndeWrong, kHelp, kPanel, "backo2"},
    {kSemar, kSemarWrong, kHelp, kPanel, "backo2"},
    {kLupis, kLupisWrong, kHelp, kPanel, "backo2"},
    {kGetuk, kGetukWrong, kHelp, kPanel, "backo2"},
    {kKroket, kKroketWrong, kHelp, kPanel, "backo2"},
}};

}  // namespace

const AnswerKey& answer_key(int snack) { return kKeys.at(static_cast<std::size_t>(snack)); }

}  // namespace lessons
