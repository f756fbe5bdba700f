#include "platform/qt/dialogs.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace vd::platform {

QString DialogText(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QString out;
  qsizetype column = 0;
  for (const QChar ch : lines) {
    if (ch == QLatin1Char('\t')) {
      const qsizetype spaces = 8 - column % 8;
      out += QString(spaces, QLatin1Char(' '));
      column += spaces;
    } else {
      out += ch;
      column = ch == QLatin1Char('\n') ? 0 : column + 1;
    }
  }
  return out;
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
  auto* message = new QLabel;
  message->setObjectName(QStringLiteral("message"));
  message->setTextFormat(Qt::PlainText);
  message->setText(DialogText(text));
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int wrapWidth = screen ? screen->geometry().width() / 2 : 512;
  if (QFontMetrics(message->font()).boundingRect(QRect(), 0, message->text()).width() > wrapWidth) {
    message->setWordWrap(true);
    message->setFixedWidth(wrapWidth);
  }
  row->addWidget(message, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->setCenterButtons(true);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText(QStringLiteral("OK"));
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(buttons);
  column->setSizeConstraint(QLayout::SetFixedSize);
}

void TMessageDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
}

void TQtDialogs::Show(TDialogKind kind, const QString& caption, const QString& text) {
  TMessageDialog dialog(kind, caption, text);
  dialog.exec();
}

}  // namespace vd::platform
