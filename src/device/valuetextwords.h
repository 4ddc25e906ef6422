#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The four vocabularies of system state words; which one a model uses is fixed by the model.
enum EStateVocabulary : int
{
    STATE_VOCAB_I = 0,    // models 1 and 6
    STATE_VOCAB_II = 1,   // models 3 and 7
    STATE_VOCAB_III = 2,  // model 2
    STATE_VOCAB_IV = 3,   // models 4 and 5
};
constexpr int STATE_VOCAB_COUNT = 4;

// The two families of error words.
enum EErrorFamily : int
{
    ERR_FAMILY_SINGLE_LOOP = 0,  // err_faul of models 1 and 6
    ERR_FAMILY_TWO_SYSTEM = 1,   // err of models 2, 3, 4, 5, 7
};

// Vocabulary of a model's state words; -1 for an unknown model.
int GetStateVocabulary(int type_dev);
// Error family of a model; -1 for an unknown model.
int GetErrorFamily(int type_dev);

// Abbreviation of one state bit given as its value (1 << n): "" for 0, "????" for anything that
// is not a single bit of the word or a bit without a meaning.
QString GetStateFlagName(int vocabulary, uint32_t bitValue);
// Abbreviations of the set bits from bit 0 upwards, joined by "; ".
QString FormatStateWord(int vocabulary, uint16_t word);

// Text of one error bit given as its value; "" for 0, several bits or an unknown family.
QString GetErrorFlagText(int family, uint32_t bitValue);
// One text per set bit from bit 0 upwards; for an unknown model a nonzero word gives "?????".
QStringList ListErrorTexts(int type_dev, uint16_t word);
