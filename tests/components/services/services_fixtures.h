#pragma once
// Shared by the recorder and sampler tests: the classes registered, a program folder of the
// test's own, and the files read back by python3, independently of the writer.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <vector>

#include "components/services/register_services.h"
#include "tests/components/logic/logic_fixtures.h"
#include "tests/support/temp_exe_dir.h"

template <class Base>
class TServicesFixture : public TWithClasses<Base, RegisterServiceClasses> {
 protected:
  TTempExeDir Exe;
};

using ServicesTest = TServicesFixture<LogicTest>;
using ServicesDialogTest = TServicesFixture<LogicDialogTest>;

// The JSON array the python script prints about the file; empty when the script failed.
inline QJsonArray PythonArray(const QString& script, const QString& file) {
  const auto out = RunPython({QStringLiteral("-c"), script, file});
  return out ? QJsonDocument::fromJson(*out).array() : QJsonArray();
}

// The recorder file's lines as a spreadsheet reads them: Windows-1252, lines ended by CR LF,
// fields separated by ";". Fails the test when the last line is not ended.
inline std::vector<QStringList> RecorderLines(const QString& file) {
  const QJsonArray read =
      PythonArray(QStringLiteral("import json,sys\n"
                                 "data=open(sys.argv[1],'rb').read().decode('cp1252')\n"
                                 "assert data=='' or data.endswith('\\r\\n'), 'unended line'\n"
                                 "lines=data.split('\\r\\n')[:-1]\n"
                                 "assert all('\\n' not in l and '\\r' not in l for l in lines)\n"
                                 "print(json.dumps([l.split(';') for l in lines]))\n"),
                  file);
  std::vector<QStringList> lines;
  for (const QJsonValue line : read) {
    QStringList fields;
    for (const QJsonValue f : line.toArray()) fields << f.toString();
    lines.push_back(fields);
  }
  return lines;
}

// The 4-byte little-endian floats of a sample file, in file order.
inline std::vector<double> SampleValues(const QString& file) {
  const QJsonArray read = PythonArray(
      QStringLiteral("import json,struct,sys\n"
                     "data=open(sys.argv[1],'rb').read()\n"
                     "assert len(data)%4==0\n"
                     "print(json.dumps([v for (v,) in struct.iter_unpack('<f',data)]))\n"),
      file);
  std::vector<double> values;
  for (const QJsonValue v : read) values.push_back(v.toDouble());
  return values;
}

// A sample file of the given floats, written by python3.
inline void WriteSampleFile(const QString& file, const std::vector<double>& values) {
  QStringList numbers;
  for (double v : values) numbers << QString::number(v);
  RunPython(QStringList{QStringLiteral("-c"),
                        QStringLiteral("import struct,sys\n"
                                       "v=[float(x) for x in sys.argv[2:]]\n"
                                       "open(sys.argv[1],'wb').write(struct.pack('<%df'%len(v),*v))\n"),
                        file} +
            numbers);
}
