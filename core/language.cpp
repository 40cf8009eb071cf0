#include "core/language.h"

#include "core/globals.h"
#include "platform/files.h"
#include "platform/ini_file.h"

namespace {

// One row of the constant table as narrow literals; the fields become QStrings only when
// LoadTranslations copies the row into the live list.
struct TRow {
  // The lookup key: Translate compares the whole text with case, so "Fett" and "FETT" are separate
  // rows and "fett" matches neither.
  const char* German;
  const char* English;
  const char* French;
};

// The table in its fixed order. Five German keys occur twice; lookups stop at the first, so
// the later rows are never found, but the order and the rows are kept as they are. Keys that
// the program passes through Translate and that are not in the first 242 rows follow them.
constexpr TRow kRows[] = {
    {"Abfolgen", "Sequences", "Séquences"},
    {"Bearbeiten", "Edit", "Editer"},
    {"Eingänge", "Inputs", "Entrées"},
    {"Ausgänge", "Outputs", "Sorties"},
    {"Relais", "Relays", "Relais"},
    {"Adressbereich", "Address range", "Gamme d´adress"},
    {"Kanäle", "Channels", "Canaux"},
    {"Verzögerung", "Delay", "Délais"},
    {"Intervall", "Interval", "Intervalle"},
    {"Frequenz", "Frequency", "Fréquence"},
    {"Dauer", "Duration", "Durée"},
    {"Einschaltverzögerung", "On delay", "Délais d´enclenchement"},
    {"Ausschaltverzögerung", "Off delay", "Délais de déclenchement"},
    {"Auflösung", "Resolution", "Résolution"},
    {"Bereich", "Range", "Gamme"},
    {"Schwelle", "Threshold", "Seuil"},
    {"Wert", "Value", "Valeur"},
    {"Abtastrate", "Sample rate", "Taux d´échantillonnage"},
    {"Anzahl der Messwerte zur Bildung des Mittelwertes", "Number of values to average",
     "Nombre de valeurs pour la moyenne"},
    {"Formel", "Formula", "Formule"},
    {"Zeitbasis", "Timebase", "Base de temps"},
    {"Bezeichnung", "Designation", "Désignation"},
    {"Systemtakte", "System cycles", "Cycles système"},
    {"Ausgang", "Output", "Sortie"},
    {"Eingang", "Input", "Entrée"},
    {"Analog", "Analogue", "Analogique"},
    {"Digital", "Digital", "Digital"},
    {"Datei", "File", "Fichier"},
    {"Parameter", "Parameter", "Paramètre"},
    {"Fenster", "Window", "Fenêtre"},
    {"Aktion", "Action", "Action"},
    {"Normal", "Normal", "Normal"},
    {"Maximiert", "Maximized", "Maximisé"},
    {"Minimiert", "Minimized", "Minimisé"},
    {"Datei überschreiben", "Overwrite file", "Ré-écriture fichier"},
    {"Zeit aufzeichnen", "Record time", "Enregistrer l´heure"},
    {"Zeit", "Time", "Heure"},
    {"Datum aufzeichnen", "Record date", "Enregistrer la date"},
    {"Dateipräfix", "File prefix", "Préfixe fichier"},
    {"Datei überschreiben", "Overwrite file", "Fichier recouvrir"},
    {"Funktion", "Function", "Fonction"},
    {"Wiedergabeschleife", "Playback loop", "Boucle de lecture"},
    {"Aufzeichnung in Datei", "Record to file", "Enregistrement dans fichier"},
    {"Frontplatte", "Front panel", "Panneau de contrôle"},
    {"Titel", "Title", "Titre"},
    {"Schriftart", "Font", "Fonte"},
    {"Stil", "Style", "Style"},
    {"Text", "Text", "Texte"},
    {"Farbe", "Colour", "Couleur"},
    {"Fett", "Bold", "Gras"},
    {"Kursiv", "Italic", "Italique"},
    {"Durchgestrichen", "Strikeout", "Barré"},
    {"Unterstrichen", "Underline", "Souligné"},
    {"Links", "Left", "Gauche"},
    {"Mitte", "Center", "Centre"},
    {"Rechts", "Right", "Droite"},
    {"Oben", "Top", "Haut"},
    {"Unten", "Bottom", "Bas"},
    {"Ausrichtung", "Alignment", "Alignement"},
    {"Zur Laufzeit einstellbar", "Editable at run-time", "Modifiable en mode-RUN"},
    {"Hinweistext", "Hint", "Commentaire"},
    {"Stellen", "Digits", "Chiffres"},
    {"Vorgabe", "Default", "Défaut"},
    {"Hintergrund", "Background", "Fond"},
    {"Server", "Server", "Serveur"},
    {"Thema", "Topic", "Sujet"},
    {"Objekt", "Item", "Objet"},
    {"Kreis", "Circle", "Cercle"},
    {"Ellipse", "Ellipse", "Ellipse"},
    {"Dreieck", "Triangle", "Triangle"},
    {"Rechteck", "Rectangle", "Rectangle"},
    {"Rechteck, abgerundet", "Rectangle, rounded", "Rectangle, arrondi"},
    {"Quadrat", "Square", "Carré"},
    {"Quadrat, abgerundet", "Square, rounded", "Carré, arrondi"},
    {"Halbkreis", "Semicircle", "Demi-cercle"},
    {"Trapez", "Trapezium", "Trapèze"},
    {"Raute", "Rhomb", "Losange"},
    {"Stiftbreite", "Pen width", "Largeur du crayon"},
    {"Stiftfarbe", "Pen colour", "Couleur du crayon"},
    {"Füllfarbe", "Brush colour", "Couleur de remplissage"},
    {"Fläche", "Area", "Surface"},
    {"Mittelstellung einrastend", "Capture middle position", "Position médiane de repos"},
    {"Automatische Rückstellung", "Self-resetting", "Retour auto"},
    {"Rund", "Circle", "Cercle"},
    {"Eckig", "Rectangle", "Rectangle"},
    {"Dreieck oben", "Triangle up", "Triangle 1"},
    {"Dreieck unten", "Triangle down", "Triangle 2"},
    {"Dreieck links", "Triangle left", "Triangle 3"},
    {"Dreieck rechts", "Triangle right", "Triangle 4"},
    {"Leuchttext", "Illuminated text", "Texte lumineux"},
    {"Optionen", "Options", "Options"},
    {"Blau", "Blue", "Bleu"},
    {"Grün", "Green", "Vert"},
    {"Gelb", "Yellow", "Jaune"},
    {"Rot", "Red", "Rouge"},
    {"Silber", "Silver", "Argent"},
    {"Grau", "Grey", "Gris"},
    {"Anzahl", "Count", "Nombre"},
    {"Abstand", "Distance", "Distance"},
    {"Auf", "Up", "Haut"},
    {"Ab", "Down", "Bas"},
    {"Form", "Shape", "Forme"},
    {"Orientierung", "Orientation", "Orientation"},
    {"Modus", "Mode", "Mode"},
    {"Balken", "Beam", "Rampe"},
    {"Punkt", "Point", "Point"},
    {"Anstiegszeit", "Attack time", "Temps d´hausse"},
    {"Abfallzeit", "Decay time", "Temps de descente"},
    {"Grenze", "Limit", "Limite"},
    {"Waagerecht", "Horizontal", "Horizontalement"},
    {"Senkrecht", "Vertical", "Verticalement"},
    {"Horizontal", "Horizontal", "Horizontal"},
    {"Vertikal", "Vertical", "Vertical"},
    {"Rad", "Wheel", "Roue"},
    {"Rändelung", "Corrugation", "Plissement"},
    {"Teilungen", "Divisions", "Divisions"},
    {"Start", "Start", "Début"},
    {"Skale", "Scale", "Echelle"},
    {"Charakteristik", "Characteristic", "Caractéristique"},
    {"Linear", "Linear", "Linéaire"},
    {"Logarithmisch", "Logarithmic", "Logarithmique"},
    {"Kein", "None", "Aucun"},
    {"Keine", "None", "Aucun"},
    {"Knopf", "Knob", "Bouton"},
    {"Zeiger", "Pointer", "Pointeur"},
    {"Metallisch", "Metallic", "Métallique"},
    {"Plastik", "Plastic", "Plastique"},
    {"Ganze Werte", "Integer", "Entier"},
    {"Einheit", "Unit", "Unité"},
    {"Kartesisch", "Cartesian", "Cartésien"},
    {"Polar", "Polar", "Polaire"},
    {"Raster", "Grid", "Grille"},
    {"Raster im Vordergrund", "Grid in front", "Grille au premier plan"},
    {"Mittellinie", "Centre line", "Ligne médiane"},
    {"Nulllinien", "Zero lines", "Lignes zéro"},
    {"Export", "Export", "Exporter"},
    {"Import", "Import", "Importer"},
    {"Format", "Format", "Format"},
    {"Druckgrösse", "Print size", "Taille d´impression"},
    {"Zeitbasis", "Timebase", "Base de temps"},
    {"Kanal", "Channel", "Canal"},
    {"Dauer", "Duration", "Durée"},
    {"Überschrift", "Header", "En-tête"},
    {"Spalte", "Column", "Colonne"},
    {"Höhe", "Height", "Hauteur"},
    {"Breite", "Width", "Largeur"},
    {"Fest", "Fixed", "Fixe"},
    {"Fliesskomma", "Float", "Flottante"},
    {"Hexadezimal", "Hexadecimal", "Hexadécimaux"},
    {"Binär", "Binary", "Binairement"},
    {"Exponentiell", "Exponential", "Exponentiel"},
    {"Erzeugen", "Create", "Créer"},
    {"Vorlagen", "Templates", "Modèles"},
    {"Name", "Name", "Nom"},
    {"Dicke", "Thickness", "Épaisseur"},
    {"Anzeige", "Display", "Affichage"},
    {"Inaktive Segmente", "Inactive segments", "Segments inactifs"},
    {"Drehung", "Rotation", "Rotation"},
    {"Rand", "Border", "Bordure"},
    {"Erhöhung", "Raised", "Relief"},
    {"Vertiefung", "Lowered", "Creux"},
    {"Spannung", "Voltage", "Tension"},
    {"Messwerk", "Meter", "Vumètre"},
    {"Charakteristik", "Characteristic", "Caractéristique"},
    {"Spiegel", "Mirror", "Miroir"},
    {"Trägheit", "Damping", "Amortissement"},
    {"Typ", "Type", "Type"},
    {"Alarm", "Alarm", "Alarme"},
    {"Täglich", "Daily", "Quotidien"},
    {"Montag", "Monday", "Lundi"},
    {"Dienstag", "Tuesday", "Mardi"},
    {"Mittwoch", "Wednesday", "Mercredi"},
    {"Donnerstag", "Thursday", "Jeudi"},
    {"Freitag", "Friday", "Vendredi"},
    {"Samstag", "Saturday", "Samedi"},
    {"Sonntag", "Sunday", "Dimanche"},
    {"Wochentag", "Weekday", "Jour de semaine"},
    {"Filter", "Filter", "Filtre"},
    {"Sensorausgänge", "Sensor outputs", "Sorties capteur"},
    {"Polarität", "Polarity", "Polarité"},
    {"Oszillator", "Oscillator", "Oscillateur"},
    {"Basisadresse", "Base address", "Adresse de base"},
    {"Unipolar", "Unipolar", "Unipolaire"},
    {"Bipolar", "Bipolar", "Bipolaire"},
    {"Karte", "Card", "Carte"},
    {"Karten", "Cards", "Cartes"},
    {"Richtung", "Direction", "Direction"},
    {"A/D", "ADC", "N/A"},
    {"Adresse", "Address", "Adresse"},
    {"Sensor", "Sensor", "Capteur"},
    {"Zähler", "Counter", "Compteur"},
    {"Gerät", "Device", "Appareil"},
    {"Kanal deaktivieren", "Disable channel", "Désactiver canal"},
    {"Übertragung", "Transmission", "Transmission"},
    {"Signal", "Signal", "Signal"},
    {"Seriennummer", "Serial number", "Numéro de série"},
    {"Treiber", "Driver", "Pilote"},
    {"Unformatiert", "Unformated", "Unformated"},
    {"Temperatur", "Temperature", "Température"},
    {"Eigenschaften", "Properties", "Propriétés"},
    {"Sämtliche Eigenschaften für gewählte Objekte übernehmen?",
     "Assign all properties to selected objects?",
     "Assignez toutes les propriétés aux objets choisis?"},
    {"Linie", "Line", "Ligne"},
    {"Rahmen", "Frame", "Cadre"},
    {"Panel", "Panel", "Panneau"},
    {"Grösse", "Size", "Taille"},
    {"Trennzeichen", "Separator", "Séparateur"},
    {"Verstärkung", "Gain", "Gain"},
    {"Aktivieren", "Enable", "Activer"},
    {"Drucken", "Print", "Imprimer"},
    {"Kopieren", "Copy", "Copier"},
    {"Kleine Titelzeile", "Small title bar", "Petite barre de titre"},
    {"Letzte Einstellung merken", "Remember last settings", "Mémoriser derniers réglages"},
    {"Hinweistexte anzeigen", "Show hints", "Montrer commentaires"},
    {"Laufzeit-Optionen", "Run-time options", "Options mode-RUN"},
    {"Einstellungen laden", "Load settings", "Charger réglages"},
    {"Einstellungen speichern", "Save settings", "Sauvegarder réglages"},
    {"Konfiguration", "Configuration", "Configuration"},
    {"Hinweistexte ein-/ausschaltbar", "Hints o&n/off", "Commentaires on/off"},
    {"Zwischenablage", "Clipboard", "Presse-papiers"},
    {"Grösse einstellbar", "Sizeable", "Taille réglable"},
    {"Vollbild", "Full screen", "Plein écran"},
    {"Hilfe", "Help", "Aide"},
    {"Werkzeugleiste", "Toolbar", "Barre d´outils"},
    {"Anwendung", "Application", "Application"},
    {"Hardware", "Hardware", "Hardware"},
    {"Offen", "Open", "Ouvert"},
    {"Geschlossen", "Closed", "Fermé"},
    {"Wiedergabe", "Playback", "Lecture"},
    {"Hotkey", "Hotkey", "Raccourci"},
    {"Hotkeys", "Hotkeys", "Raccourci"},
    {"Hinzufügen", "Add", "Ajouter"},
    {"Löschen", "Delete", "Effacer"},
    {"String", "String", "Chaîne"},
    {"Empfänger", "Recipients", "Destinataires"},
    {"Zeitfenster", "Time window", "Fenêtre de temps"},
    {"Wetter", "Weather", "Météo"},
    {"Sprung", "Jump", "Saut"},
    {"Ziel", "Target", "Cible"},
    {"Knöpfe", "Buttons", "Boutons"},
    {"Knopf", "Button", "Bouton"},
    {"Achsen", "Axes", "Axes"},
    {"Torzeit", "Gate time", "Temps de porte"},
    // Further keys the program passes through Translate.
    {"Nummer", "Number", "Numéro"},
    {"Point of view", "Point of view", "Point de vue"},
    {"Icon", "Icon", "Icône"},
    {"FETT", "BOLD", "GRAS"},
    {"KURSIV", "ITALIC", "ITALIQUE"},
    {"UNTERSTR.", "UNDER", "SOULIGNÉ"},
    {"DURCHSTR.", "STRIKE", "BARRÉ"},
    {"Relativ", "Relative", "Relatif"},
    {"Absolut", "Absolute", "Absolu"},
};

// The live list behind every function here. As a function-local static it is constructed on the
// first call, whoever makes it, and lives until program exit; loading and freeing change its
// contents, never the object, so the reference stays valid throughout.
QList<TTranslation>& Rows() {
  static QList<TTranslation> rows;
  return rows;
}

}  // namespace

// A linear scan from the front, so each call costs up to one comparison per row and a duplicated
// key resolves to its first row: with Language 1, "Knopf" gives "Knob" and never "Button".
QString Translate(const QString& german) {
  // Iterates by const reference, so no row is copied during the scan.
  for (const TTranslation& row : Rows()) {
    if (row.German != german) continue;
    // Language is read again on each hit, so changing it alters later results without reloading
    // the table; strings already returned keep their old language.
    switch (Language) {
      // Language 0 returns the stored German column, which equals the argument, so a known key
      // comes back unchanged.
      case 0: return row.German;
      case 1: return row.English;
      case 2: return row.French;
      default: return QStringLiteral("???");
    }
  }
  // Reached for a key that is not in the table, and for every key while the table is empty;
  // callers get this visible marker instead of the German text.
  return QStringLiteral("???");
}

void LoadTranslations() {
  // Clearing first makes a second call rebuild the list instead of doubling it, and also drops the
  // rows that AddTranslation appended since the last load.
  FreeTranslations();
  // One allocation for all the rows of kRows; rows added later grow the list beyond it.
  Rows().reserve(std::size(kRows));
  // Copies in declaration order, which is what makes the first of two equal German keys the one
  // Translate finds.
  for (const TRow& row : kRows) {
    // fromUtf8 gives the right umlauts and accented letters only when these literals are stored as
    // UTF-8 bytes.
    AddTranslation(QString::fromUtf8(row.German), QString::fromUtf8(row.English),
                   QString::fromUtf8(row.French));
  }
}

void FreeTranslations() { Rows().clear(); }

void AddTranslation(const QString& german, const QString& english, const QString& french) {
  // Appends after the fixed rows, so a row whose German key is already present is never returned
  // by Translate and shows up only through TranslationRows.
  Rows().append(TTranslation{german, english, french});
}

// A view of the live list, not a copy: LoadTranslations, FreeTranslations and AddTranslation
// change what it shows, so a caller must not keep iterators across those calls.
const QList<TTranslation>& TranslationRows() { return Rows(); }

int32_t ReadLanguageSetting() {
  // The name comes from FindFileNoCase in ExeDir; an empty result is taken as no file.
  const QString fileName = FindFileNoCase(ExeDir, QStringLiteral("SPRACHE.INI"));
  // No settings file gives 0, which Translate treats as German.
  if (fileName.isEmpty()) return 0;
  TIniFile ini(fileName);
  return ini.ReadInteger(QStringLiteral("Sprache"), QStringLiteral("Sprache"), 0);
}
