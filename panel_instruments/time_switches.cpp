/*
 * Draws the time-switch face and keeps the switching state. A list arrives from a stream record,
 * an ini section or the editor dialog. Lists from a stream or ini go through TakeEntries, which
 * sorts them into week order, and ini loads and accepted dialogs end in Resync. Resync sets Output
 * and the Done marks from the entries already past, then Evaluate moves NextIndex forward and
 * applies each entry once its time has passed. A change of weekday or the clock going back
 * triggers another Resync, detected by comparing Now with Previous and LastDay.
 */
#include "panel_instruments/time_switches.h"
#include <QCheckBox>
#include <QLineEdit>

#include "core/body_drawing.h"
#include "core/globals.h"
#include "core/stream.h"
#include "panel/design.h"
#include "panel_instruments/wall_clock.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/ini_file.h"

// ---- the face and its record ----

void TTagesSchaltuhr::Create() {
  TFP_Element::Create();
  TextColor = clBlack;
  HintergrundFarbe = clSilver;
  SetBevelOuter(bvLowered);
  SetBevelWidth(2);
  ZurLaufzeitEinstellbar = true;
  // The default hint follows the virtual Weekly, which already answers for the subclass because
  // Create is not a constructor.
  SetDefaultHint(Weekly() ? TText3{"Wochenschaltuhr", "Week timer", "Timer semaine"}
                          : TText3{"Tagesschaltuhr", "Day timer", "Timer journalier"});
  SetBounds(Left(), Top(), 128, 48);
}

void TWochenSchaltuhr::Create() { TTagesSchaltuhr::Create(); }

void TTagesSchaltuhr::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth(), h = height();
  const TRect inner{f, f, width() - f, h - f};
  // A transparent element, or one that uses the panel's background, paints no fill of its own.
  if (!BisteTransparent && !HintergrundVonFrontplatte)
    GradientRect(canvas, inner, HintergrundFarbe, true, true, ScaleColor(HintergrundFarbe, 0.92));
  canvas.SetClipRect(inner);
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("Arial");
  // Two text lines share the inner height. Height 48 with a frame of 2 gives a font height of (48
  // - 4 - 4) / 2 = 20.
  canvas.Font.Height = (h - 2 * f - 4) / 2;
  canvas.Font.Style = 0;
  canvas.Font.Color = TextColor;
  const TWallTime now = ReadWallTime();
  // The date sits on the top line and the time from the middle down, both indented by a sixth of
  // the height. The face shows the clock, not the output state.
  canvas.TextOut(f + h / 6 + 2, f + 2, ShortDateText(now.Date));
  canvas.TextOut(f + h / 6 + 2, h / 2, LongTimeText(now.Time));
  canvas.ResetClip();
}

void TTagesSchaltuhr::InvalidateFace() {
  const int32_t f = FrameWidth();
  // Only the area inside the frame is repainted, so the bevel is left alone.
  update(f, f, width() - 2 * f, height() - 2 * f);
}

void TTagesSchaltuhr::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // The record holds the size, both colours as raw 32-bit values, a Tag placeholder, the entry
  // count and then one 9-byte record per entry. ReadFromStream reads them in this order.
  WriteRawSize(writer);
  WriteRawInt32(writer, int32_t(TextColor));
  WriteRawInt32(writer, int32_t(HintergrundFarbe));
  writer.WriteInteger(0);  // the element's Tag, unused
  writer.WriteInteger(int32_t(Zeiten.size()));
  for (const auto& e : Zeiten) e->WriteTo(writer);
}

void TTagesSchaltuhr::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const QSize size = ReadRawSize(reader);
  const auto text = TColor(ReadRawInt32(reader));
  const auto background = TColor(ReadRawInt32(reader));
  reader.ReadInteger();  // Tag
  const int32_t count = reader.ReadInteger();
  // The count is checked against the bytes left before anything is allocated. At 9 bytes per
  // record, 100 entries need 900 bytes, so a count larger than the rest of the record is rejected
  // instead of reserved.
  if (count < 0 ||
      int64_t(count) * TSchaltZeit::kRecordSize > reader.Remaining())
    throw EReadError();
  // Entries are collected apart, and the element changes only after all of them have been read. A
  // throw from ReadFrom therefore leaves the element as it was.
  TSwitchList entries;
  entries.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    auto e = std::make_unique<TSchaltZeit>();
    e->ReadFrom(reader);
    entries.push_back(std::move(e));
  }
  SetBounds(Left(), Top(), size.width(), size.height());
  TextColor = text;
  SetHintergrundFarbe(background);
  TakeEntries(std::move(entries));
}

void TTagesSchaltuhr::TakeEntries(TSwitchList entries) {
  SortSwitchList(entries);
  Zeiten = std::move(entries);
  // NextIndex starts at the first entry; a later Resync moves it to the first entry not yet due.
  NextIndex = 0;
}

void TTagesSchaltuhr::SaveSettings(TIniFile& ini, const QString& prefix) {
  const QString section = SettingsSection(prefix);
  ini.WriteInteger(section, QStringLiteral("ActionCount"), int32_t(Zeiten.size()));
  for (size_t i = 0; i < Zeiten.size(); ++i) {
    // Keys are numbered from 1 (Hour1, Minute1 and so on), and a daily switch writes no Day keys.
    const QString n = QString::number(i + 1);
    const TSchaltZeit& e = *Zeiten[i];
    ini.WriteInteger(section, QStringLiteral("Hour") + n, e.Hour);
    ini.WriteInteger(section, QStringLiteral("Minute") + n, e.Minute);
    ini.WriteInteger(section, QStringLiteral("Second") + n, e.Second);
    if (Weekly()) ini.WriteInteger(section, QStringLiteral("Day") + n, e.Day);
    ini.WriteBool(section, QStringLiteral("Action") + n, e.Action);
  }
}

bool TTagesSchaltuhr::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString section = SettingsSection(prefix);
  const QString countKey = QStringLiteral("ActionCount");
  // The check pass only confirms that every key the load would read exists; it does not touch the
  // list.
  if (checkOnly) {
    if (!ini.ValueExists(section, countKey)) return false;
    const int32_t count = ini.ReadInteger(section, countKey, 0);
    for (int32_t i = 1; i <= count; ++i) {
      const QString n = QString::number(i);
      QStringList keys{QStringLiteral("Hour") + n, QStringLiteral("Minute") + n,
                       QStringLiteral("Second") + n, QStringLiteral("Action") + n};
      if (Weekly()) keys << QStringLiteral("Day") + n;
      if (!ini.ValuesExist(section, keys)) return false;
    }
    return true;
  }
  // Values outside their range are brought into it: a hand-edited file must not leave an
  // entry that can never come due.
  auto read = [&](const QString& key, int32_t maximum) {
    return uint16_t(std::clamp(ini.ReadInteger(section, key, 0), 0, maximum));
  };
  TSwitchList entries;
  // A negative count loads nothing.
  const int32_t count = std::max(0, ini.ReadInteger(section, countKey, 0));
  for (int32_t i = 1; i <= count; ++i) {
    const QString n = QString::number(i);
    auto e = std::make_unique<TSchaltZeit>();
    e->Day = Weekly() ? read(QStringLiteral("Day") + n, 7) : 0;
    // A weekly entry always carries a weekday from 1 to 7, which Evaluate compares with today's.
    if (Weekly() && e->Day == 0) e->Day = 1;
    e->Hour = read(QStringLiteral("Hour") + n, 23);
    e->Minute = read(QStringLiteral("Minute") + n, 59);
    e->Second = read(QStringLiteral("Second") + n, 59);
    e->Action = ini.ReadBool(section, QStringLiteral("Action") + n, false);
    entries.push_back(std::move(e));
  }
  TakeEntries(std::move(entries));
  // Output is recomputed for the new list at the current time.
  Resync();
  update();
  return true;
}

int32_t TTagesSchaltuhr::EditProperties() {
  // The dialog edits a copy. The element's list changes only on OK (result 1), when the copy comes
  // back and Resync recomputes the output.
  TWochenUhr_Dlg dialog(this);
  dialog.SetWeekly(Weekly());
  dialog.setWindowTitle(ShownHint());
  dialog.HelpContext = Weekly() ? 18215 : 18210;
  dialog.SetTextColor(TextColor);
  dialog.SetBackgroundColor(HintergrundFarbe);
  dialog.Zeiten = CopySwitchList(Zeiten);
  dialog.HintEdit->setText(Hint);
  dialog.cb_Editierbar->setChecked(ZurLaufzeitEinstellbar);
  // The run-time check box is shown only when userEdit is set.
  dialog.cb_Editierbar->setVisible(userEdit);
  const int32_t result = dialog.exec();
  if (result == 1) {
    ZurLaufzeitEinstellbar = dialog.cb_Editierbar->isChecked();
    Hint = dialog.HintEdit->text();
    TextColor = dialog.TextColor();
    SetHintergrundFarbe(dialog.BackgroundColor());
    Zeiten = CopySwitchList(dialog.Zeiten);
    Resync();
  }
  // The element is repainted after Cancel too.
  update();
  return result;
}

// ---- switching ----

uint16_t TTagesSchaltuhr::TakeNow() {
  const TWallTime t = ReadWallTime();
  // Now always has Action false. In Precedes, an entry at the same second that switches off
  // therefore counts as before Now, and one that switches on does not.
  Now.Hour = uint16_t(t.Time.hour());
  Now.Minute = uint16_t(t.Time.minute());
  Now.Second = uint16_t(t.Time.second());
  // A daily switch uses Day 0, matching its entries' Day 0.
  Now.Day = Weekly() ? t.Weekday : 0;
  Now.Action = false;
  return t.Weekday;
}

void TTagesSchaltuhr::Resync() {
  // The Done marks are cleared first, so the rebuild below marks exactly the entries before Now.
  for (auto& e : Zeiten) e->Done = false;
  LastDay = int16_t(TakeNow());
  if (Zeiten.empty()) return;
  // Previous starts at Now, so the next Evaluate sees no backward jump.
  Previous.Assign(Now);
  NextIndex = 0;
  // If the first entry is already past, the loop applies every past entry in order. Output ends at
  // the last one's action and NextIndex at the first entry not yet past. If all are past,
  // NextIndex stays on the last entry, which is already Done.
  if (TSchaltZeit::Precedes(*Zeiten.front(), Now)) {
    for (size_t i = 0; i < Zeiten.size(); ++i) {
      NextIndex = int32_t(i);
      TSchaltZeit& e = *Zeiten[i];
      if (!TSchaltZeit::Precedes(e, Now)) break;
      Output = e.Action;
      e.Done = true;
    }
  } else {
    // Nothing is past yet, so the output carries over from the last entry of the list.
    Output = Zeiten.back()->Action;
  }
}

void TTagesSchaltuhr::Evaluate() {
  // Each pass applies one entry and marks it done, so the loop ends after at most one pass per
  // entry (a resynchronisation applies everything due at once).
  for (size_t pass = 0; pass <= Zeiten.size() + 1; ++pass) {
    const uint16_t today = TakeNow();
    // A new weekday resyncs; for a daily switch this is what clears the previous day's Done marks.
    if (today != uint16_t(LastDay)) Resync();
    if (Zeiten.empty()) return;
    TakeNow();
    // The clock moving backwards, for example when set back an hour, also resyncs. Otherwise
    // entries marked Done would not fire again.
    if (TSchaltZeit::Precedes(Now, Previous)) Resync();
    Previous.Assign(Now);
    // This covers a list that has shrunk since NextIndex was set.
    if (NextIndex < 0 || size_t(NextIndex) >= Zeiten.size()) NextIndex = 0;
    TSchaltZeit& e = *Zeiten[size_t(NextIndex)];
    // An entry applies only once Now is past it, because at the same second Now, with Action
    // false, still precedes it. A Done entry ends the evaluation, which stops the walk after it
    // has wrapped around.
    if (e.Done || TSchaltZeit::Precedes(Now, e)) return;
    if (Weekly() && e.Day != Now.Day) return;
    Output = e.Action;
    e.Done = true;
    // After the last entry NextIndex wraps to 0, where the first entry's Done mark holds further
    // passes until the next Resync.
    NextIndex = size_t(NextIndex) + 1 < Zeiten.size() ? NextIndex + 1 : 0;
  }
}

void RegisterTimeSwitchClasses() {
  RegisterElementClass<TTagesSchaltuhr>(QStringLiteral("TTagesSchaltuhr"));
  RegisterElementClass<TWochenSchaltuhr>(QStringLiteral("TWochenSchaltuhr"));
}
