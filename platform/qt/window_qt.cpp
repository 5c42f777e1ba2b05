// Placeholder until the Qt window services land; replace this file whole.
