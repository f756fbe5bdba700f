// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialogs.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/common/wrap.h"
#include "platform/qt/controls.h"

namespace vd::platform {

QStringList WrapLines(const QString& text, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  // The advance is a single character's width in pixels in the given font, and the shared wrap
  // rule measures with it.
  const auto advance = [&](std::u16string_view character) {
    return metrics.horizontalAdvance(
        QString(reinterpret_cast<const QChar*>(character.data()), qsizetype(character.size())));
  };
  QStringList lines;
  // Views the QString's UTF-16 buffer without copying it; each wrapped line is turned back into a
  // QString.
  for (const std::u16string& line :
       vd::platform::WrapLines(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   std::size_t(text.size())),
                               width, advance)) {
    lines << QString(reinterpret_cast<const QChar*>(line.data()), qsizetype(line.size()));
  }
  return lines;
}

TMessageDialog::TMessageDialog(TDialogKind kind, const QString& caption, const QString& text) {
  setWindowTitle(caption);
  setModal(true);
  // Only a title and a close box are asked for, with a fixed-size hint.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  // A Plain dialog has no icon, Information gets the information icon, and any other kind gets the
  // critical one.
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
  // Without a primary screen, 1024 by 768 is assumed, which gives a widest line of 512 and a
  // tallest message of 512.
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int widest = available.width() / 2;
  const int tallest = available.height() * 2 / 3;
  auto* message = new QLabel;
  message->setObjectName(QStringLiteral("message"));
  message->setTextFormat(Qt::PlainText);
  const QStringList lines = WrapLines(text, message->font(), widest);
  // A message taller than most of the screen scrolls, so that the box and its button stay on
  // it; a plain text view lays out only the lines that come into view, however many there are.
  if (lines.size() * QFontMetrics(message->font()).lineSpacing() > tallest) {
    auto* view = new QPlainTextEdit;
    view->setObjectName(QStringLiteral("message"));
    view->setFont(message->font());
    // The label is deleted once its font has been copied; it has no parent yet, so it is owned
    // here.
    delete message;
    view->setReadOnly(true);
    view->setFocusPolicy(Qt::ClickFocus);  // Enter and Esc still reach the dialog
    view->setFrameShape(QFrame::NoFrame);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = view->palette();
    // The view's base is painted in the window colour, so that it looks like the label it
    // replaces.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    view->setPalette(palette);
    view->setPlainText(lines.join('\n'));
    // The lines are already wrapped to widest, so the view is that wide plus the document margins
    // on both sides, 2 more pixels and the scroll bar's width; this is why it needs no wrapping
    // and no horizontal bar.
    const int margins = 2 * static_cast<int>(view->document()->documentMargin()) + 2;
    view->setFixedSize(widest + margins + view->verticalScrollBar()->sizeHint().width(), tallest);
    row->addWidget(view, 1);
  } else {
    message->setText(lines.join('\n'));
    row->addWidget(message, 1);
  }

  // A plain button: a button box would give it the platform theme's icon.
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setIcon(QIcon());
  // As the default button, OK is pressed by Enter.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();

  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addLayout(buttons);
  // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
  column->setSizeConstraint(QLayout::SetFixedSize);
}

void TMessageDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres only on the first show; later shows keep the dialog wherever it was.
  if (centred_) return;
  centred_ = true;
  // Frame extents can arrive after the dialog is shown; it is centred again then, but only if it
  // still sits where Centre last put it, so a dialog the user has moved stays put.
  frameWatch_ = std::make_unique<TFrameWatch>(this, [this](const QMargins& frame) {
    if (pos() == placed_) Centre(frame);
  });
  // Uses the frame extents known now, or no frame, until the watcher reports them.
  Centre(FrameExtents(this).value_or(QMargins()));
}

void TMessageDialog::Centre(const QMargins& frame) {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The outer size is the client size grown by the frame on each side.
  QRect outer(QPoint(), size().grownBy(frame));
  outer.moveCenter(screen->geometry().center());
  // A created window is placed by its client area.
  placed_ = outer.topLeft() + QPoint(frame.left(), frame.top());
  move(placed_);
}

void TQtDialogs::Show(TDialogKind kind, std::string_view caption, std::string_view text) {
  TMessageDialog dialog(kind, ToQString(caption), ToQString(ShownText(kind, text)));
  // exec blocks until the dialog is closed; the dialog lives on the stack and is destroyed on
  // return.
  dialog.exec();
}

std::unique_ptr<IDialogs> NativeDialogs() {
  return std::make_unique<TQtDialogs>();
}

}  // namespace vd::platform
