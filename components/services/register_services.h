/*
 * Declares RegisterServiceClasses, the entry that registers the service component groups.
 */
#pragma once
void RegisterServiceClasses();
