#pragma once

class QLineEdit;

// Input validators of line edits; each is owned by its edit. A null edit is ignored.
void setNameValidator(QLineEdit* edit);   // blanks, letters, digits, "_" and "-"
void setDigitsValidator(QLineEdit* edit); // digits only
