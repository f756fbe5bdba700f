// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialogs.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include "platform/qt/controls.h"

namespace vd::platform {
namespace {

constexpr QChar FirstStrongIsolate(0x2068);
constexpr QChar PopDirectionalIsolate(0x2069);

}  // namespace

QStringList WrapLines(const QString& text, const QFont& font, int width) {
  QStringList lines;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  int depth = 0;  // each line is its own bidi paragraph: an isolate open across it is reopened
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      const QString part = paragraph.mid(line.textStart(), line.textLength());
      QString shown = QString(depth, FirstStrongIsolate) + part;
      for (const QChar ch : part) {
        if (ch == FirstStrongIsolate || ch == QChar(0x2066) || ch == QChar(0x2067)) ++depth;
        if (ch == PopDirectionalIsolate && depth > 0) --depth;
      }
      lines << shown + QString(depth, PopDirectionalIsolate);
    }
    layout.endLayout();
    depth = 0;
  }
  return lines;
}

TMessageDialog::TMessageDialog(TDialogKind kind, const QString& caption, const QString& text) {
  setWindowTitle(caption);
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  if (kind != TDialogKind::Plain) {
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon"));
    const QStyle::StandardPixmap pixmap = kind == TDialogKind::Information
                                              ? QStyle::SP_MessageBoxInformation
                                              : QStyle::SP_MessageBoxCritical;
    icon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    row->addWidget(icon, 0, Qt::AlignTop);
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  auto* message = new QLabel;
  message->setObjectName(QStringLiteral("message"));
  message->setTextFormat(Qt::PlainText);
  message->setText(WrapLines(text, message->font(), available.width() / 2).join('\n'));
  // A message taller than most of the screen scrolls, so that the box and its button stay on it.
  const int tallest = available.height() * 2 / 3;
  if (message->sizeHint().height() > tallest) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("messageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(message);
    scroll->setFixedSize(
        message->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width(), tallest);
    row->addWidget(scroll, 1);
  } else {
    row->addWidget(message, 1);
  }

  // A plain button: a button box would give it the platform theme's icon.
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setIcon(QIcon());
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();

  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addLayout(buttons);
  column->setSizeConstraint(QLayout::SetFixedSize);
}

void TMessageDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (centred_) return;
  centred_ = true;
  frameWatch_ = std::make_unique<TFrameWatch>(this, [this](const QMargins& frame) {
    if (pos() == placed_) Centre(frame);
  });
  Centre(FrameExtents(this).value_or(QMargins()));
}

void TMessageDialog::Centre(const QMargins& frame) {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect outer(QPoint(), size().grownBy(frame));
  outer.moveCenter(screen->geometry().center());
  // A created window is placed by its client area.
  placed_ = outer.topLeft() + QPoint(frame.left(), frame.top());
  move(placed_);
}

void TQtDialogs::Show(TDialogKind kind, std::string_view caption, std::string_view text) {
  TMessageDialog dialog(kind, ToQString(caption), ToQString(ShownText(kind, text)));
  dialog.exec();
}

std::unique_ptr<IDialogs> NativeDialogs() {
  return std::make_unique<TQtDialogs>();
}

}  // namespace vd::platform
