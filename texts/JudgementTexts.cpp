// One row per text, one column per language in the order of the Language enum.
#include "texts/JudgementTexts.h"

#include "texts/Texte.h"

namespace {
constexpr int Rows = static_cast<int>(JudgementText::Count);

constexpr const char* kRows[Rows][LanguageCount] = {
    /* VerdictOk */ {"i.O.", "ok", "conforme", "correcto", "conforme", "godkänd", "hyväksytty"},
    /* VerdictCheck */ {"prüfen", "check", "à vérifier", "revisar", "da verificare", "kontrollera", "tarkista"},
    /* VerdictNotOk */ {"n.i.O.", "not ok", "non conforme", "incorrecto", "non conforme", "underkänd", "hylätty"},
    /* VerdictUnknown */ {"unbekannt", "unknown", "inconnu", "desconocido", "sconosciuto", "okänd", "tuntematon"},
    /* CapVerdict */ {"Bewertung:", "Verdict:", "Verdict :", "Veredicto:", "Esito:", "Bedömning:", "Arvio:"},
    /* TrendSwitchOffLonger */ {"braucht %1 % länger bis zur Abschaltung als seine Referenz", "takes %1 % longer to reach switch-off than its reference", "met %1 % de plus pour atteindre la coupure que sa référence", "tarda un %1 % más en llegar al corte que su referencia", "impiega il %1 % in più a raggiungere lo spegnimento rispetto al riferimento", "tar %1 % längre tid till frånslag än sin referens", "saavuttaa katkaisun %1 % hitaammin kuin viitearvonsa"},
    /* TrendSwitchOffSooner */ {"erreicht die Abschaltung %1 % früher als seine Referenz", "reaches switch-off %1 % sooner than its reference", "atteint la coupure %1 % plus tôt que sa référence", "llega al corte un %1 % antes que su referencia", "raggiunge lo spegnimento il %1 % prima del riferimento", "når frånslag %1 % snabbare än sin referens", "saavuttaa katkaisun %1 % nopeammin kuin viitearvonsa"},
    /* TrendRevolutionSlower */ {"Motor dreht bei der Abschaltung %1 % langsamer als seine Referenz", "motor turns %1 % slower at switch-off than its reference", "le moteur tourne %1 % plus lentement à la coupure que sa référence", "el motor gira un %1 % más lento en el corte que su referencia", "il motore gira il %1 % più lentamente allo spegnimento rispetto al riferimento", "motorn går %1 % långsammare vid frånslag än sin referens", "moottori pyörii katkaisussa %1 % hitaammin kuin viitearvonsa"},
    /* TrendRevolutionFaster */ {"Motor dreht bei der Abschaltung %1 % schneller als seine Referenz", "motor turns %1 % faster at switch-off than its reference", "le moteur tourne %1 % plus vite à la coupure que sa référence", "el motor gira un %1 % más rápido en el corte que su referencia", "il motore gira il %1 % più velocemente allo spegnimento rispetto al riferimento", "motorn går %1 % snabbare vid frånslag än sin referens", "moottori pyörii katkaisussa %1 % nopeammin kuin viitearvonsa"},
    /* TrendWithin */ {"innerhalb seiner Referenz", "within its reference", "dans sa référence", "dentro de su referencia", "entro il riferimento", "inom sin referens", "viitearvonsa rajoissa"},
    /* TrendNoReference */ {"noch keine Referenz (weniger als %1 gute Zyklen)", "no reference yet (fewer than %1 good cycles)", "pas encore de référence (moins de %1 cycles conformes)", "aún sin referencia (menos de %1 ciclos correctos)", "nessun riferimento (meno di %1 cicli conformi)", "ingen referens än (färre än %1 godkända cykler)", "ei vielä viitearvoa (alle %1 hyväksyttyä jaksoa)"},
    /* ServiceIn */ {"Service in %1 Zyklen", "service in %1 cycles", "entretien dans %1 cycles", "mantenimiento en %1 ciclos", "manutenzione tra %1 cicli", "service om %1 cykler", "huolto %1 jakson päästä"},
    /* ServiceSoon */ {"Service bald fällig: noch %1 Zyklen", "service due soon: %1 cycles left", "entretien bientôt : encore %1 cycles", "mantenimiento pronto: quedan %1 ciclos", "manutenzione a breve: ancora %1 cicli", "service snart: %1 cykler kvar", "huolto pian: %1 jaksoa jäljellä"},
    /* ServiceDueNow */ {"Service fällig", "service due", "entretien à faire", "mantenimiento pendiente", "manutenzione scaduta", "service krävs", "huolto erääntynyt"},
    /* ServiceUnknown */ {"Servicezähler nicht gelesen", "service counter not read", "compteur d'entretien non lu", "contador de mantenimiento no leído", "contatore di manutenzione non letto", "serviceräknaren ej läst", "huoltolaskuria ei luettu"},
    /* TrendRiseTitle */ {"Zeit bis zur Abschaltung (ms)", "Time to switch-off (ms)", "Temps jusqu'à la coupure (ms)", "Tiempo hasta el corte (ms)", "Tempo fino allo spegnimento (ms)", "Tid till frånslag (ms)", "Aika katkaisuun (ms)"},
    /* TrendRevolutionTitle */ {"Umdrehungszeit bei Abschaltung (ms)", "Revolution time at switch-off (ms)", "Durée d'un tour à la coupure (ms)", "Tiempo de revolución en el corte (ms)", "Tempo di giro allo spegnimento (ms)", "Varvtid vid frånslag (ms)", "Kierrosaika katkaisussa (ms)"},
    /* TrendReference */ {"Referenz", "reference", "référence", "referencia", "riferimento", "referens", "viitearvo"},
    /* TrendLimit */ {"Grenze", "limit", "limite", "límite", "limite", "gräns", "raja"},
    /* TrendHeading */ {"Werkzeug %1", "Tool %1", "Outil %1", "Herramienta %1", "Utensile %1", "Verktyg %1", "Työkalu %1"},
    /* ProtocolTitle */ {"Pressprotokoll", "Press protocol", "Procès-verbal de sertissage", "Protocolo de prensado", "Protocollo di pressatura", "Pressprotokoll", "Puristuspöytäkirja"},
    /* ProtocolNumber */ {"Protokoll-Nr.", "Protocol no.", "PV n°", "Protocolo n.º", "Protocollo n.", "Protokoll nr", "Pöytäkirja nro"},
    /* ProtocolDate */ {"Datum", "Date", "Date", "Fecha", "Data", "Datum", "Päivämäärä"},
    /* ProtocolCustomer */ {"Kunde", "Customer", "Client", "Cliente", "Cliente", "Kund", "Asiakas"},
    /* ProtocolSite */ {"Baustelle", "Site", "Chantier", "Obra", "Cantiere", "Arbetsplats", "Työmaa"},
    /* ProtocolTechnician */ {"Techniker", "Technician", "Technicien", "Técnico", "Tecnico", "Tekniker", "Asentaja"},
    /* ProtocolTool */ {"Werkzeug", "Tool", "Outil", "Herramienta", "Utensile", "Verktyg", "Työkalu"},
    /* ProtocolType */ {"Typ", "Type", "Type", "Tipo", "Tipo", "Typ", "Tyyppi"},
    /* ProtocolSerial */ {"Seriennummer", "Serial number", "Numéro de série", "Número de serie", "Numero di serie", "Serienummer", "Sarjanumero"},
    /* ProtocolFirmware */ {"Firmware", "Firmware", "Micrologiciel", "Firmware", "Firmware", "Firmware", "Laiteohjelmisto"},
    /* ProtocolCycleCounter */ {"Zählerstand", "Cycle counter", "Compteur de cycles", "Contador de ciclos", "Contatore cicli", "Cykelräknare", "Jaksolaskuri"},
    /* ProtocolServiceCounter */ {"Service in", "Service in", "Entretien dans", "Mantenimiento en", "Manutenzione tra", "Service om", "Huolto"},
    /* ProtocolLastService */ {"Letzter Service", "Last service", "Dernier entretien", "Último mantenimiento", "Ultima manutenzione", "Senaste service", "Viimeisin huolto"},
    /* ProtocolPeriod */ {"Zeitraum", "Period", "Période", "Periodo", "Periodo", "Period", "Ajanjakso"},
    /* ProtocolTime */ {"Zeit", "Time", "Heure", "Hora", "Ora", "Tid", "Aika"},
    /* ProtocolCycle */ {"Zyklus", "Cycle", "Cycle", "Ciclo", "Ciclo", "Cykel", "Jakso"},
    /* ProtocolSwitchOff */ {"Abschaltwert (Bereich)", "Switch-off value (band)", "Valeur de coupure (plage)", "Valor de corte (rango)", "Valore di spegnimento (campo)", "Frånslagsvärde (område)", "Katkaisuarvo (alue)"},
    /* ProtocolVerdict */ {"Bewertung", "Verdict", "Verdict", "Veredicto", "Esito", "Bedömning", "Arvio"},
    /* ProtocolCurve */ {"Kurve", "Curve", "Courbe", "Curva", "Curva", "Kurva", "Käyrä"},
    /* ProtocolSummary */ {"Zusammenfassung", "Summary", "Récapitulatif", "Resumen", "Riepilogo", "Sammanfattning", "Yhteenveto"},
    /* ProtocolTotal */ {"Gesamt", "Total", "Total", "Total", "Totale", "Totalt", "Yhteensä"},
    /* ProtocolSignatureTechnician */ {"Unterschrift Techniker", "Signature technician", "Signature du technicien", "Firma del técnico", "Firma del tecnico", "Teknikerns underskrift", "Asentajan allekirjoitus"},
    /* ProtocolSignatureCustomer */ {"Unterschrift Kunde", "Signature customer", "Signature du client", "Firma del cliente", "Firma del cliente", "Kundens underskrift", "Asiakkaan allekirjoitus"},
    /* ProtocolPage */ {"Seite", "Page", "Page", "Página", "Pagina", "Sida", "Sivu"},
    /* ProtocolNone */ {"keiner", "none", "aucun", "ninguno", "nessuno", "ingen", "ei ole"},
    /* ProtocolPlace */ {"Ort, Datum", "Place, date", "Lieu, date", "Lugar, fecha", "Luogo, data", "Ort, datum", "Paikka, päivämäärä"},
};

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
    if (row < 0 || row >= Rows)
        return "";
    if (languageIndex >= LanguageCount)
        languageIndex = LangGerman;
    return kRows[row][languageIndex];
}

QString judgementText(std::uint32_t languageIndex, JudgementText id)
{
    return QString::fromUtf8(judgementTextUtf8(languageIndex, id));
}
