// One row per text, one column per language in the order of the Language enum.
#include "texts/JudgementTexts.h"

#include "texts/Texte.h"

namespace {
// One row per JudgementText id, so the table's row count follows the enum and an id added before
// Count needs a row here.
constexpr int Rows = static_cast<int>(JudgementText::Count);

// Each row gives LanguageCount entries in Language-enum order; a row or language left out of the
// initializer stays null, which everyTextPresent rejects at compile time.
constexpr const char* kRows[Rows][LanguageCount] = {
    /* VerdictOk */ {"i.O.", "ok", "conforme", "correcto", "conforme", "godkänd", "hyväksytty"},
    /* VerdictCheck */ {"prüfen", "check", "à vérifier", "revisar", "da verificare", "kontrollera", "tarkista"},
    /* VerdictNotOk */ {"n.i.O.", "not ok", "non conforme", "incorrecto", "non conforme", "underkänd", "hylätty"},
    /* VerdictUnknown */ {"unbekannt", "unknown", "inconnu", "desconocido", "sconosciuto", "okänd", "tuntematon"},
    /* CapVerdict */ {"Bewertung:", "Verdict:", "Verdict :", "Veredicto:", "Esito:", "Bedömning:", "Arvio:"},
};

// Evaluated at compile time, it fails the build on a null or empty entry.
constexpr bool everyTextPresent()
{
    for (const auto& row : kRows)
        for (const char* text : row)
            if (text == nullptr || *text == '\0')
                return false;
    return true;
}
static_assert(everyTextPresent(), "every language needs every judgement text");
}  // namespace

const char* judgementTextUtf8(std::uint32_t languageIndex, JudgementText id)
{
    const int row = static_cast<int>(id);
    // An id cast from outside the enum gives the empty text instead of reading past the table, so
    // callers never get null.
    if (row < 0 || row >= Rows)
        return "";
    // For example, index 9 becomes 0 and VerdictOk then yields "i.O.".
    if (languageIndex >= LanguageCount)
        languageIndex = LangGerman;
    return kRows[row][languageIndex];
}

QString judgementText(std::uint32_t languageIndex, JudgementText id)
{
    // The literals are UTF-8, so accented texts such as "à vérifier" decode correctly.
    return QString::fromUtf8(judgementTextUtf8(languageIndex, id));
}
