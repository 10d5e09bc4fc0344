#pragma once
// The glass look for a text field: no native frame, 12.5 px regular text in textPrimary, padding
// inside, a surface2 rounded background with a borderSubtle border inside its edge.

class QLineEdit;

/// Restyles `field` in place; the look follows the field through resizes and state changes.
void vornGlassInputField(QLineEdit& field, double cornerRadius, double horizontalPadding, double verticalPadding);
