#pragma once
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
