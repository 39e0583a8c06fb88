// The compiled translations are resources of this library under ":/i18n";
// app/NxTranslations loads them.
