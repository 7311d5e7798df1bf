// The menus' demo data: the pictures under menu/ (bars, frames, backdrop, doors, the keyboard's selection, the team
// pictures), the menu sounds under sound/menu/ and the menus' texts in every language.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "LanguageTexts.h"
#include "MediaFiles.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFiles.h"
#include "port/dirs/Dirs.h"
#include "synthSound.h"

// pl, en, de, es, it, fr, nl
const LanguageText MENU_TEXTS[] = {
    {"menu_yes", 0, {u"Tak", u"Yes", u"Ja", u"S\u00ed", u"S\u00ec", u"Oui", u"Ja"}},
    {"menu_no", 0, {u"Nie", u"No", u"Nein", u"No", u"No", u"Non", u"Nee"}},
    {"format", 0, {u"Formatuj", u"Format", u"Formatieren", u"Formatear", u"Formatta", u"Formater", u"Formatteren"}},
    {"skip_loading", 0,
     {u"Pomi\u0144 wczytywanie", u"Skip loading", u"Nicht laden", u"No cargar", u"Salta caricamento",
      u"Ne pas charger", u"Niet laden"}},
    {"skip_saving", 0,
     {u"Pomi\u0144 zapis", u"Skip saving", u"Nicht speichern", u"No guardar", u"Salta salvataggio",
      u"Ne pas sauvegarder", u"Niet opslaan"}},
    {"retry", 0, {u"Pon\u00f3w", u"Retry", u"Wiederholen", u"Reintentar", u"Riprova", u"R\u00e9essayer", u"Opnieuw"}},
    {"manage_card", 0,
     {u"Zarz\u0105dzaj", u"Manage saves", u"Spielst\u00e4nde", u"Partidas", u"Salvataggi", u"Sauvegardes",
      u"Opgeslagen spellen"}},
    {"delete", 0, {u"Usu\u0144", u"Delete", u"L\u00f6schen", u"Borrar", u"Cancella", u"Supprimer", u"Verwijderen"}},
    {"empty_slot", 0, {u"- pusty -", u"- empty -", u"- leer -", u"- vac\u00edo -", u"- vuoto -", u"- vide -",
                       u"- leeg -"}},
    {"pc_load_failed", 0,
     {u"Nie uda\u0142o si\u0119 wczyta\u0107 gry.", u"The game could not be loaded.",
      u"Das Spiel konnte nicht geladen werden.", u"No se pudo cargar la partida.", u"Impossibile caricare la partita.",
      u"La partie n'a pas pu \u00eatre charg\u00e9e.", u"Het spel kon niet worden geladen."}},
    {"pc_save_failed", 0,
     {u"Nie uda\u0142o si\u0119 zapisa\u0107 gry.", u"The game could not be saved.",
      u"Das Spiel konnte nicht gespeichert werden.", u"No se pudo guardar la partida.",
      u"Impossibile salvare la partita.", u"La partie n'a pas pu \u00eatre sauvegard\u00e9e.",
      u"Het spel kon niet worden opgeslagen."}},
    {"card_checking", 0,
     {u"Sprawdzanie zapis\u00f3w...", u"Checking the saves...", u"Spielst\u00e4nde werden gepr\u00fcft...",
      u"Comprobando partidas...", u"Controllo salvataggi...", u"V\u00e9rification des sauvegardes...",
      u"Opgeslagen spellen controleren..."}},
    {"formatting", 0,
     {u"Formatowanie...", u"Formatting...", u"Formatieren...", u"Formateando...", u"Formattazione...",
      u"Formatage...", u"Formatteren..."}},
    {"boot_no_room", 0,
     {u"Brak miejsca na zapis.", u"There is no room for a save.", u"Kein Platz f\u00fcr einen Spielstand.",
      u"No hay espacio para guardar.", u"Spazio insufficiente.", u"Pas de place pour sauvegarder.",
      u"Geen ruimte om op te slaan."}},
    {"save_succes", 0,
     {u"Gra zapisana.", u"Game saved.", u"Spiel gespeichert.", u"Partida guardada.", u"Partita salvata.",
      u"Partie sauvegard\u00e9e.", u"Spel opgeslagen."}},
    {"profile_exist", 0,
     {u"Profil %PROFILENAME% ju\u017c istnieje.", u"The profile %PROFILENAME% already exists.",
      u"Das Profil %PROFILENAME% gibt es schon.", u"El perfil %PROFILENAME% ya existe.",
      u"Il profilo %PROFILENAME% esiste gi\u00e0.", u"Le profil %PROFILENAME% existe d\u00e9j\u00e0.",
      u"Het profiel %PROFILENAME% bestaat al."}},
    {"profile_overwrite_message", 0,
     {u"Nadpisa\u0107 ten profil?", u"Overwrite this profile?", u"Dieses Profil \u00fcberschreiben?",
      u"\u00bfSobrescribir este perfil?", u"Sovrascrivere questo profilo?", u"\u00c9craser ce profil ?",
      u"Dit profiel overschrijven?"}},
    {"are_you_sure_to_load", 0,
     {u"Wczyta\u0107 ten profil?", u"Load this profile?", u"Dieses Profil laden?", u"\u00bfCargar este perfil?",
      u"Caricare questo profilo?", u"Charger ce profil ?", u"Dit profiel laden?"}},
    {"load_game", 0,
     {u"Wczytaj gr\u0119", u"Load game", u"Spiel laden", u"Cargar partida", u"Carica partita", u"Charger",
      u"Spel laden"}},
    {"create_profile", 0,
     {u"Nowy profil", u"New profile", u"Neues Profil", u"Nuevo perfil", u"Nuovo profilo", u"Nouveau profil",
      u"Nieuw profiel"}},
    {"back", 0, {u"Wstecz", u"Back", u"Zur\u00fcck", u"Atr\u00e1s", u"Indietro", u"Retour", u"Terug"}},
    {"continue", 0, {u"Dalej", u"Continue", u"Weiter", u"Continuar", u"Continua", u"Continuer", u"Verder"}},
    {"accept", 0, {u"OK", u"OK", u"OK", u"OK", u"OK", u"OK", u"OK"}},
    {"enter_profile_name", 0,
     {u"Wpisz nazw\u0119 profilu", u"Enter the profile name", u"Profilnamen eingeben",
      u"Escribe el nombre del perfil", u"Inserisci il nome del profilo", u"Entrez le nom du profil",
      u"Voer de profielnaam in"}},
    {"game_version_1", 0, {u"Pammaro (demo)", u"Pammaro (demo)", u"Pammaro (Demo)", u"Pammaro (demo)", u"Pammaro (demo)",
                            u"Pammaro (d\u00e9mo)", u"Pammaro (demo)"}},
    {"game_version_2", 0, {u"Silnik Gantrell", u"Gantrell engine", u"Gantrell-Engine", u"Motor Gantrell",
                            u"Motore Gantrell", u"Moteur Gantrell", u"Gantrell-engine"}},
    {"game_version_3", 0, {u"Wersja 1.0", u"Version 1.0", u"Version 1.0", u"Versi\u00f3n 1.0", u"Versione 1.0",
                            u"Version 1.0", u"Versie 1.0"}},
    {"default_profile_name", 0,
     {u"Gracz", u"Player", u"Spieler", u"Jugador", u"Utente", u"Joueur", u"Speler"}},
    {"vibrations_on", 0, {u"w\u0142.", u"on", u"an", u"s\u00ed", u"s\u00ec", u"oui", u"aan"}},
    {"vibrations_off", 0, {u"wy\u0142.", u"off", u"aus", u"no", u"no", u"non", u"uit"}},
    {"mono", 0, {u"mono", u"mono", u"mono", u"mono", u"mono", u"mono", u"mono"}},
    {"stereo", 0, {u"stereo", u"stereo", u"stereo", u"est\u00e9reo", u"stereo", u"st\u00e9r\u00e9o", u"stereo"}},
    {"digital", 0, {u"cyfrowe", u"digital", u"digital", u"digital", u"digitale", u"num\u00e9rique", u"digitaal"}},
    {"analog", 0, {u"analogowe", u"analog", u"analog", u"anal\u00f3gico", u"analogico", u"analogique", u"analoog"}},
    {"press_new_key", 0,
     {u"Naci\u015bnij klawisz:", u"Press a new key:", u"Neue Taste dr\u00fccken:", u"Pulsa una tecla:",
      u"Premi un tasto:", u"Appuyez sur une touche :", u"Druk op een toets:"}},
    {"ps2_calibrate_screen", 0,
     {u"Ustaw obraz dr\u0105\u017ckiem.", u"Move the picture with the stick.", u"Bild mit dem Stick verschieben.",
      u"Mueve la imagen con el stick.", u"Sposta l'immagine con la levetta.", u"D\u00e9placez l'image au stick.",
      u"Verschuif het beeld met de stick."}},
    {"gcn_load_failed", 0,
     {u"Nie uda\u0142o si\u0119 zapisa\u0107 gry.", u"The game could not be saved.", u"Das Spiel konnte nicht gespeichert werden.",
      u"No se pudo guardar la partida.", u"Impossibile salvare la partita.", u"La partie n'a pas pu \u00eatre sauvegard\u00e9e.",
      u"Het spel kon niet worden opgeslagen."}},
    {"wii_sysmem_corrupted", 0,
     {u"Pami\u0119\u0107 zapis\u00f3w jest uszkodzona.", u"The save memory is damaged.", u"Der Speicher ist besch\u00e4digt.",
      u"La memoria de guardado est\u00e1 da\u00f1ada.", u"La memoria di salvataggio \u00e8 danneggiata.",
      u"La m\u00e9moire de sauvegarde est endommag\u00e9e.", u"Het opslaggeheugen is beschadigd."}},
    {"time_battle_vivev", 0,
     {u"Walcz na czas.", u"Fight against the clock.", u"K\u00e4mpfe gegen die Uhr.", u"Lucha contra el reloj.",
      u"Combatti contro il tempo.", u"Combattez contre la montre.", u"Vecht tegen de klok."}},
    {"time_battle_romanians", 0,
     {u"Walcz na czas.", u"Fight against the clock.", u"K\u00e4mpfe gegen die Uhr.", u"Lucha contra el reloj.",
      u"Combatti contro il tempo.", u"Combattez contre la montre.", u"Vecht tegen de klok."}},
};
// Derived from the table, so a new row is counted by itself. This needs the array's full
// definition in sight, as a mere declaration without a size has no sizeof.
const int MENU_TEXT_COUNT = int(sizeof MENU_TEXTS / sizeof MENU_TEXTS[0]);

namespace {
// Samples per second. The same value goes to the tone generator and to the wave header; if they
// differed, the blips would play at the wrong pitch and length. A blip of 0.06 seconds covers 1323
// samples.
constexpr int SOUND_RATE = 22050;

// One picture to generate: a flat colour with a size and a file kind. The unnamed namespace
// matters here, because another source of this program has its own Picture with different fields.
struct Picture {
  // Relative to the game directory, with forward slashes. makeFolderOf cuts it at the last one.
  const char* path;
  int32_t width, height;
  // 0xFF0090FF reads as red 255, green 144, blue 0 and opaque, which is orange. An alpha of zero
  // also selects the outlined style in writePicture.
  uint32_t colour;  // R | G << 8 | B << 16 | A << 24
  // Chooses the writer, TGA or BMP. The path's extension is not looked at, so the two have to
  // agree in each row.
  bool tga;
};
// The menu node's textures, the keyboard's selection and the team pictures of the mission page.
constexpr Picture PICTURES[] = {
    {"menu/ui/selectBar.tga", 64, 16, 0xC0FFFFFFu, true},
    {"menu/ui/separationBar.tga", 4, 64, 0xFF40C0F0u, true},
    {"menu/ui/separationBarV.tga", 64, 4, 0xFF40C0F0u, true},
    {"menu/ui/gradient.tga", 16, 16, 0x80000000u, true},
    {"menu/ui/pasekpoziom.tga", 128, 16, 0xA0206080u, true},
    {"menu/ui/borderW.tga", 16, 8, 0xFF3080C0u, true},
    {"menu/ui/borderH.tga", 8, 16, 0xFF3080C0u, true},
    {"menu/ui/corner_02.tga", 16, 16, 0xFF60A0E0u, true},
    {"menu/ui/pasek_orange.bmp", 32, 8, 0xFF0090FFu, false},
    {"menu/ui/ramka_opcje.tga", 64, 16, 0x00000000u, true},
    {"menu/ui/pasek_black.bmp", 32, 8, 0xFF000000u, false},
    {"menu/ui/szkielko_opcje.tga", 64, 16, 0x00000000u, true},
    {"menu/ui/ScrollBarBorder.tga", 8, 32, 0xFF3080C0u, true},
    {"menu/ui/ScrollBarChapters.tga", 8, 32, 0xFF60A0E0u, true},
    {"menu/ui/line.bmp", 32, 2, 0xFFC0C0C0u, false},
    {"menu/ui/pasekpion.tga", 16, 64, 0xC0402010u, true},
    {"menu/ui/BackgroundBorderW.tga", 24, 12, 0xFF3080C0u, true},
    {"menu/ui/LegendBG.tga", 32, 32, 0xA0000000u, true},
    {"menu/ui/MenuBG.tga", 64, 64, 0xC0301808u, true},
    {"menu/ui/drzwizamkniete.tga", 64, 64, 0xFF204080u, true},
    {"menu/ui/drzwiotwarte.tga", 64, 64, 0xFF80C0FFu, true},
    {"menu/UserInterface/virtualKeyboard/selection.tga", 32, 32, 0xFF00C0FFu, true},
    {"menu/uiMP/CharacterSel/team_tarnels.tga", 64, 64, 0xFF2020C0u, true},
    {"menu/uiMP/CharacterSel/team_vexmor.tga", 64, 64, 0xFFC02020u, true},
    {"menu/uiMP/CharacterSel/team_skarrow.tga", 64, 64, 0xFF20C020u, true},
};

// The menu sounds: pitch and length of a short blip each.
struct Blip {
  const char* path;
  // The pitch and the duration go unchanged to the tone generator. Higher pitches here mark
  // selections, while the lowest, 196, belongs to the refused entry.
  float hertz, seconds;
};
constexpr Blip BLIPS[] = {
    {"sound/menu/menu_select.wav", 880, 0.06f},   {"sound/menu/menu_barre_defil.wav", 660, 0.05f},
    {"sound/menu/mnu_entr.wav", 523, 0.12f},      {"sound/menu/mnu_app.wav", 392, 0.25f},
    {"sound/menu/mnu_cheat.wav", 1175, 0.3f},     {"sound/menu/mnu_cantenter.wav", 196, 0.15f},
    {"sound/menu/buttons/buttonSelect.wav", 988, 0.04f},
};

// Creates the folder part of a path below the game directory, so "menu/ui/line.bmp" needs
// "menu/ui". The path must contain a slash: without one, rfind finds nothing and the whole name is
// taken as the folder.
void makeFolderOf(const char* path) {
  const std::string relative = path;
  // The two strings are joined with nothing between them, so the game directory has to end in a
  // separator.
  const std::string folder = std::string(getGameDirectory().c_str()) + relative.substr(0, relative.rfind('/'));
  // A folder that cannot be made is reported as fatal here, with its full name, before a picture
  // writer tries to use it.
  if (!portMakeDirectories(folder)) eFatal("cannot create folder '%s'.", folder.c_str());
}

// A plain picture with a lighter one-pixel border, so frames and bars show their edges.
void writePicture(const Picture& p) {
  // Four bytes per pixel are used even for pictures saved as BMP, because the pixel code below
  // steps by four.
  eRefPtr<eBitmap> bitmap(new eBitmap(p.width, p.height, eBitmap::RGBA8));
  bitmap->clear(p.colour);
  // The OR raises dark channels and forces an alpha of zero to full. A colour of 0 becomes
  // 0xFF404040, an opaque dark grey.
  const uint32_t edge = p.colour | 0x00404040u | (p.colour & 0xFF000000u ? 0 : 0xFF000000u);
  // Shifting by 24 leaves the alpha alone. In the table this picks out ramka_opcje and
  // szkielko_opcje, which must let the menu behind them show through.
  if (p.colour >> 24 == 0) {
    // Frames and glass: transparent inside, opaque edges.
    uint8_t* px = bitmap->pixels();
    // Visits each pixel but touches just the first and last row and column; the inside keeps the
    // clear fill.
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x)
        if (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1) {
          // Rows are taken as tightly packed, width times four bytes each. In the 64 wide frame,
          // pixel (2, 1) starts at byte 264.
          uint8_t* q = px + (int64_t(y) * p.width + x) * 4;
          // The colour is taken apart byte by byte, red first, so the stored order does not depend
          // on the machine's byte order.
          q[0] = uint8_t(edge);
          q[1] = uint8_t(edge >> 8);
          q[2] = uint8_t(edge >> 16);
          q[3] = 0xFF;
        }
  }
  // Has to come before the writers, so that the folder is there when they open the file.
  makeFolderOf(p.path);
  if (p.tga) {
    tgaWrite(p.path, *bitmap);
  } else {
    // Drops the alpha channel for the BMP. It comes after the drawing, since from here on a pixel
    // is three bytes long.
    bitmap->convertTo(eBitmap::RGB8);
    bmpSave(p.path, *bitmap);
  }
}

// The menu's pointer: a magenta arrow with a black rim on a clear square, its tip at the square's centre (the
// cursor is drawn centred on the pointer).
constexpr const char* CURSOR_PICTURE = "menu/UserInterface/cursors/comics.tga";
// The arrow starts at the middle and runs right and down, so half the side plus CURSOR_ARROW must
// not exceed the side. Here 16 + 14 = 30 fits in 32; a longer arrow would write past its row or
// past the bitmap.
constexpr int32_t CURSOR_SIDE = 32;
constexpr int32_t CURSOR_ARROW = 14;

// Draws the pointer as a right-angled triangle: row dy holds dy + 1 pixels, so the left edge is
// upright and the right edge slopes. The 14 rows make 105 pixels.
void writeCursorPicture() {
  eRefPtr<eBitmap> bitmap(new eBitmap(CURSOR_SIDE, CURSOR_SIDE, eBitmap::RGBA8));
  // The clear fill leaves everything outside the arrow transparent.
  bitmap->clear(0);
  uint8_t* px = bitmap->pixels();
  const int32_t tip = CURSOR_SIDE / 2;
  for (int32_t dy = 0; dy < CURSOR_ARROW; ++dy)
    for (int32_t dx = 0; dx <= dy; ++dx) {
      // The rim is the upright edge, the slope and the last row. The first two rows are therefore
      // all black, and magenta begins with the middle pixel of the third.
      const bool rim = dx == 0 || dx == dy || dy == CURSOR_ARROW - 1;
      // Offsets count from the tip at (16, 16): dy 5 and dx 2 land on column 18 of row 21, which
      // lies inside the rim.
      uint8_t* q = px + (int64_t(tip + dy) * CURSOR_SIDE + tip + dx) * 4;
      // Red and blue full with green at zero give magenta; on the rim all three are zero.
      q[0] = rim ? 0 : 0xFF;
      q[1] = 0;
      q[2] = rim ? 0 : 0xFF;
      // Rim and filling are both opaque, so the arrow has hard edges against the clear square.
      q[3] = 0xFF;
    }
  makeFolderOf(CURSOR_PICTURE);
  tgaWrite(CURSOR_PICTURE, *bitmap);
}

// Turns a pitch and a length into a sound file in three steps: a wave of floats, 16-bit samples,
// then the complete file image in memory.
void writeBlip(const Blip& b) {
  const std::vector<float> wave = tone(b.hertz, b.seconds, SOUND_RATE, 0.5f);
  std::vector<int16_t> samples(wave.size());
  // The wave has to stay within -1 and 1, as a larger value would not fit 16 bits. Scaling by
  // 32767 maps 1 to the highest sample, and rounding takes 0.5 to 16384 instead of cutting it to
  // 16383.
  for (size_t i = 0; i < wave.size(); ++i) samples[i] = int16_t(std::lround(wave[i] * 32767));
  const std::vector<uint8_t> image = makeWave(samples, 1, SOUND_RATE);
  // The image goes out as it is, so makeWave must already have put the header in front of the
  // samples.
  writeMediaFile(b.path, image.data(), int32_t(image.size()));
}
}  // namespace

// Writes the pictures, the cursor and the sounds. The files do not depend on each other, so the
// order is free. The texts in MENU_TEXTS are not written here; this function leaves that table
// alone.
void writeDemoMenu() {
  for (const Picture& p : PICTURES) writePicture(p);
  writeCursorPicture();
  for (const Blip& b : BLIPS) writeBlip(b);
}
